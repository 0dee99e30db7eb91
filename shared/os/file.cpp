#include "shared/os/file.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "shared/os/native.h"

namespace {

using namespace Kelp;
using Disposition = Native::OpenMode::Disposition;

// Rights add up over the letters; the last letter that sets the disposition or the sharing decides it.
Native::OpenMode ParseMode(std::u16string_view letters) {
  Native::OpenMode mode;
  for (const char16_t letter : letters) {
    switch (letter) {
      case u'a':
        mode.disposition = Disposition::kOpenOrCreate;
        mode.read = mode.write = true;
        mode.shareReading = false;
        break;
      case u'r':
        mode.disposition = Disposition::kOpenExisting;
        mode.read = mode.shareReading = true;
        break;
      case u'w':
        mode.disposition = Disposition::kCreateOrTruncate;
        mode.write = mode.shareReading = true;
        break;
      case u'+': mode.read = mode.write = mode.shareReading = true; break;
      case u'l': mode.uncached = true; break;
      default: break;
    }
  }
  return mode;
}

std::unique_ptr<kelp_file> NewRecord(const char16_t* name) try {
  auto file = std::make_unique<kelp_file>();
  file->name = name;
  kelp_file_info(name, &file->size, &file->attributes);
  return file;
} catch (const std::bad_alloc&) {
  return nullptr;
}

bool IsOpen(const kelp_file* file) { return file && file->handle != kInvalidFileHandle; }

// Repeats `step`, the system's read or write, until all bytes are moved or the file ends.
template <typename Byte, typename Step>
size_t Transfer(Byte* buffer, size_t elementSize, size_t count, const kelp_file* file, Step step) {
  constexpr size_t kLargestStep = size_t{1} << 30;
  size_t total;
  if (!IsOpen(file) || !buffer || elementSize == 0 || __builtin_mul_overflow(elementSize, count, &total)) return 0;
  size_t done = 0;
  while (done < total) {
    const auto moved = step(file->handle, buffer + done, static_cast<uint32_t>(std::min(total - done, kLargestStep)));
    if (!moved) return 0;
    if (*moved == 0) break;
    done += *moved;
  }
  return done / elementSize;
}

}  // namespace

kelp_file* kelp_file_open(const char16_t* name, const char16_t* mode) {
  if (!name || !mode) return nullptr;
  const Native::OpenMode openMode = ParseMode(mode);
  if (openMode.disposition == Disposition::kNone) return nullptr;
  auto file = NewRecord(name);
  if (!file) return nullptr;
  file->handle = Native::FileOpen(name, openMode);
  if (!IsOpen(file.get())) return nullptr;
  if (openMode.disposition == Disposition::kOpenOrCreate) Native::FileSeek(file->handle, 0, kSeekEnd);
  return file.release();
}

int32_t kelp_file_seek(kelp_file* file, int64_t offset, int32_t origin) {
  const SeekOrigin from = origin == kSeekStart || origin == kSeekEnd ? static_cast<SeekOrigin>(origin) : kSeekCurrent;
  return IsOpen(file) && Native::FileSeek(file->handle, offset, from) ? 0 : 1;
}

size_t kelp_file_read(void* buffer, size_t elementSize, size_t count, kelp_file* file) {
  return Transfer(static_cast<std::byte*>(buffer), elementSize, count, file, Native::FileRead);
}

size_t kelp_file_write(const void* buffer, size_t elementSize, size_t count, kelp_file* file) {
  return Transfer(static_cast<const std::byte*>(buffer), elementSize, count, file, Native::FileWrite);
}

int32_t kelp_file_close(kelp_file* file) {
  if (!IsOpen(file)) return 0;
  Native::FileClose(file->handle);
  if (file->temporary) Native::FileDelete(file->name.c_str());
  delete file;
  return 1;
}

int32_t kelp_file_info(const char16_t* name, uint64_t* size, uint32_t* attributes) {
  if (!name || (!size && !attributes)) return 0;
  const auto facts = Native::FileDescribe(name);
  if (!facts) return 0;
  if (size) *size = facts->size;
  if (attributes) *attributes |= facts->attributes;
  return 1;
}
