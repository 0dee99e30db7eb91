/*
 * Takes a case from its settings to a finished EncodedStream: set up the encoder, submit the
 * generated frames, drain, then join the packets and read the dump back. Refused settings return
 * early with little more than the status. A failure while coding ends only the submitting, so the
 * packets up to then and the dump are still gathered.
 */
#include "tests/support/encoded_stream.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/support/scratch_folder.h"

namespace {

// The case is a copy because its extension list is overwritten here. That list points to locals,
// so it is valid only during the call.
zvxStatusCode Init(Host::Encoder& encoder, StreamCase streamCase, const std::filesystem::path& dumpFile) {
  zvxExtDumpFileNames dump = DumpBuffer(dumpFile);
  zvxExtBufferHeader* buffers[] = {&streamCase.options.header, &dump.header};
  streamCase.config.ext = {buffers, std::size(buffers), 0};
  return encoder.Init(streamCase.config);
}

// Takes what a call produced, and whether it ended the coding.
void Collect(zvxStatusCode status, Host::Encoder& encoder, EncodedStream& stream) {
  // Packets are taken before the status is looked at, so those finished ahead of a failure are
  // kept.
  std::ranges::move(encoder.TakePackets(), std::back_inserter(stream.packets));
  stream.failure = status;
}

void EncodeFrames(const StreamCase& streamCase, Host::Encoder& encoder, EncodedStream& stream) {
  for (int frame = 0; frame < streamCase.frames; ++frame) {
    const auto write = [&](const zvxSurfaceData& planes) { streamCase.clip.Write(frame, planes); };
    Collect(encoder.Encode(TimeStampOf(stream.codec.format, frame), write), encoder, stream);
    // Returning here also skips the drain, whose status would replace the failure.
    if (stream.failure != ZVX_OK) return;
  }
  Collect(encoder.Drain(), encoder, stream);
}

}  // namespace

EncodedStream Encode(const StreamCase& streamCase, const std::filesystem::path& library) {
  Host::Session session(library, streamCase.hostThreads);
  return Encode(streamCase, session);
}

EncodedStream Encode(const StreamCase& streamCase, Host::Session& session) {
  // Declared before the encoder, and so destroyed after it.
  const ScratchFolder folder;
  const std::filesystem::path dumpFile = folder / "dump.yuv";
  Host::Encoder encoder(session, Host::kOpaqueSystemMemory,
                        streamCase.demandedRoom ? Host::OutputRoom::kDemanded : Host::OutputRoom::kAmple);

  EncodedStream stream;
  stream.initStatus = Init(encoder, streamCase, dumpFile);
  if (!stream.Accepted()) return stream;
  stream.codec = encoder.Params().codec;
  EncodeFrames(streamCase, encoder, stream);
  for (const Host::Packet& packet : stream.packets) {
    stream.bytes.insert(stream.bytes.end(), packet.bytes.begin(), packet.bytes.end());
  }
  stream.dump = ReadBytes(dumpFile);
  return stream;
}

zvxExtDumpFileNames DumpBuffer(const std::filesystem::path& file) {
  zvxExtDumpFileNames dump{{kExtDumpFileNames, sizeof dump}, {}, {}};
  // The name is cut to leave the last element alone, which the initialization set to zero as the
  // terminator.
  file.u16string().copy(dump.reconstructionName, std::size(dump.reconstructionName) - 1);
  return dump;
}

uint64_t TimeStampOf(const zvxFrameFormat& format, int frame) {
  // Multiplying before dividing rounds each stamp down once, so the error does not grow with the
  // frame number. The 64-bit first factor keeps the product out of int.
  return uint64_t{kTimeStampRate} * frame * format.frameRateDenominator / format.frameRateNumerator;
}

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  Bytes bytes(static_cast<size_t>(std::filesystem::file_size(file)));
  in.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  return bytes;
}
