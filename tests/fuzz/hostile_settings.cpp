/*
 * Keeps one set of encoder settings, picked from sound starting points, and overwrites 16-bit
 * words of it at places that the fuzzer chooses. For each call MakeRecords copies the settings
 * into fresh heap blocks and links the extension buffers to the copy. Flaws in the list are made
 * on these copies, so the settings themselves carry only the changed words from one call to the
 * next.
 */
#include "tests/fuzz/hostile_settings.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kStartingPoints[] = {
    "size=16x16 usage=7 dist=1",
    "size=32x32 usage=4 dist=4 gop=8",
    "size=32x16 usage=1 dist=3 gop=5 idr=1 io=1",
    "size=48x32 usage=7 dist=2 io=4 Log2MaxCuSize=4 ThreadCount=2",
    "size=32x32 usage=6 dist=2 slices=3 Log2MaxCuSize=4 ThreadCount=3",
    "size=32x32 usage=7 dist=4 gop=4 cbr=30 buffer=1",
    "size=32x16 usage=5 dist=8 vbr=100",
    "size=32x32 usage=7 dist=2 qp=1 buffer=1",
    "size=32x32 usage=7 dist=2 GpuPreAnalysis=on",
};

void SetWord(void* record, size_t offset, uint16_t value) {
  std::memcpy(static_cast<std::byte*>(record) + offset, &value, sizeof value);
}

}  // namespace

void CallRecords::Attach(Bytes buffer) {
  // The list points into the heap block of each buffer. These blocks stay put when buffers_ grows,
  // because the vectors are moved, not copied.
  list_.push_back(reinterpret_cast<zvxExtBufferHeader*>(buffers_.emplace_back(std::move(buffer)).data()));
  // Trims spare capacity so that a read beyond the last entry can be noticed. This may move the
  // list, so its address is taken afterwards.
  list_.shrink_to_fit();
  config_->ext = {list_.data(), static_cast<uint16_t>(list_.size()), 0};
}

HostileSettings::HostileSettings(Choices& choices, const std::filesystem::path& dumpFile)
    : choices_(choices), case_(choices.OneOf(kStartingPoints)), dump_(DumpBuffer(dumpFile)) {}

void HostileSettings::ChangeParameter() {
  // Stops short of `ext`, which holds the pointer to the list.
  constexpr size_t kWords = offsetof(zvxVideoConfig, ext) / sizeof(uint16_t);
  const size_t offset = choices_.Below(kWords) * sizeof(uint16_t);
  SetWord(&case_.config, offset, choices_.Word());
}

void HostileSettings::ChangeOption() {
  constexpr size_t kWords = (sizeof(zvxExtHevcEncOptions) - sizeof(zvxExtBufferHeader)) / sizeof(uint16_t);
  // Starts behind the header, so the buffer's id and size stay true.
  const size_t offset = sizeof(zvxExtBufferHeader) + choices_.Below(kWords) * sizeof(uint16_t);
  SetWord(&case_.options, offset, choices_.Word());
}

void HostileSettings::KeepSmall() {
  constexpr uint16_t kSizeLimit = 6 * kFrameSizeAlignment;
  // The limit is a multiple of the alignment, so the remainder to the alignment survives. A size
  // equal to the limit becomes 0.
  case_.config.codec.format.width %= kSizeLimit;
  case_.config.codec.format.height %= kSizeLimit;
}

CallRecords HostileSettings::MakeRecords(const zvxExtOpaqueSurfaces& opaque) {
  CallRecords records(case_.config);
  const bool malformed = choices_.Rarely();
  Attach(records, case_.options, malformed);
  Attach(records, dump_, malformed);
  if (malformed || (case_.config.ioPattern & kIoOpaqueInput)) Attach(records, opaque, malformed);
  // The count stays as it was, beside a list that is now null.
  if (malformed && choices_.Rarely()) records.Config()->ext.buffers = nullptr;
  return records;
}

template <typename Buffer>
void HostileSettings::Attach(CallRecords& records, Buffer buffer, bool malformed) {
  enum Flaw { kNone, kAbsent, kNull, kTwice, kForeignId, kWrongSize, kFlawCount };
  const auto flaw = malformed ? static_cast<Flaw>(choices_.Below(kFlawCount)) : kNone;
  if (flaw == kAbsent) return;
  if (flaw == kNull) return records.Attach({});
  if (flaw == kForeignId) buffer.header.id = choices_.Rarely() ? kExtProtection : choices_.Word();
  if (flaw == kWrongSize) buffer.header.size = choices_.Word();

  // A size of 0 stands for that of the record.
  const size_t size = buffer.header.size == 0 ? sizeof buffer : buffer.header.size;
  // There is room for the header even when it states a smaller size, so that it can still be read.
  // A size beyond the record leaves a tail after the copied bytes, and a smaller one cuts the
  // record short.
  Bytes bytes(std::max(size, sizeof buffer.header));
  std::memcpy(bytes.data(), &buffer, std::min(bytes.size(), sizeof buffer));
  if (flaw == kTwice) records.Attach(bytes);
  records.Attach(std::move(bytes));
}
