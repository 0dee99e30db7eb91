/*
 * Plays the host of an encoder with decisions drawn from the fuzzer's bytes, and raises a fault
 * through Require when an answer breaks a promise. A successful Configure starts a stream; Submit
 * then queues tasks at the back of inFlight_, and ExecuteOldest takes them from the front and
 * gathers what they wrote. EndStream runs the tasks that are left and checks the gathered bytes
 * against the dump by decoding them. The counts in stream_ tie these steps together: frames go in
 * at submission and come out at execution.
 */
#include "tests/fuzz/hostile_host.h"

#include <algorithm>
#include <bit>

#include "tests/support/decoder.h"
#include "tests/support/fault.h"

namespace {

constexpr uint32_t kHostThreads = 2;
constexpr uint16_t kSurfaceCount = 8;
constexpr uint16_t kNoiseBySurface[kSurfaceCount] = {1, 1, 1, 4, 4, 32, 256, 256};
constexpr uint32_t kBytesPerKB = 1000;
constexpr uint32_t kAmpleCapacity = 100 * kBytesPerKB;

}  // namespace

HostileHost::HostileHost(Choices& choices)
    : choices_(choices),
      settings_(choices, dumpFile_),
      session_(Host::LibraryBesideProgram(), kHostThreads),
      plugin_(session_) {
  // One byte value in 16 leaves the session without a frame allocator.
  if (!choices.Rarely()) session_.SetFrameAllocator(video_.Callbacks());
}

std::unique_ptr<Host::SurfacePool> HostileHost::MakePool(const zvxFrameFormat& format, uint16_t type) {
  const zvxFrameRequest request{{}, format, type, kSurfaceCount, kSurfaceCount, 0};
  return std::make_unique<Host::SurfacePool>(session_.Core(), request);
}

CallRecords HostileHost::MakeRecords(Host::SurfacePool& opaquePool) {
  zvxExtOpaqueSurfaces opaque = opaquePool.DescribeOpaque(Host::kOpaqueSystemMemory);
  if (choices_.Rarely()) {
    opaque.memoryType = choices_.Byte() % 2 ? Host::kOpaqueVideoMemory : choices_.Word();
    // Takes 0 to 8 from the pool's 8 surfaces, so the count can fall to 0 but does not claim more
    // than the array holds.
    opaque.surfaceCount -= choices_.Below(kSurfaceCount + 1);
    if (choices_.Rarely()) opaque.surfaces = nullptr;
  }
  return settings_.MakeRecords(opaque);
}

void HostileHost::Query() {
  const auto pool = MakePool(settings_.Config().codec.format, kMemoryOpaque);
  CallRecords in = MakeRecords(*pool), out = MakeRecords(*pool);
  zvxFrameRequest request{};
  plugin_.QueryIOSurf(in.Config(), &request);
  // The input may be a record of its own, the same record as the output, or null.
  zvxVideoConfig* const sources[] = {in.Config(), out.Config(), nullptr};
  plugin_.Query(choices_.OneOf(sources), out.Config());
  plugin_.GetVideoParams(in.Config());
}

// Init and Reset share this path. A negative status leaves the old stream in place, while a
// warning, which is positive, counts as success. The opaque pool is made before the call, because
// the surfaces described to the encoder must be the ones that the new stream submits.
void HostileHost::Configure(zvxStatusCode (Host::Plugin::*configure)(zvxVideoConfig*)) {
  settings_.KeepSmall();
  auto opaquePool = MakePool(settings_.Config().codec.format, kMemoryOpaque);
  if ((plugin_.*configure)(MakeRecords(*opaquePool).Config()) < ZVX_OK) return;
  // Only now is it certain that the old stream is over. Its waiting tasks run here, after the call
  // that replaced it.
  EndStream();
  StartStream(std::move(opaquePool));
}

// The surfaces are filled once, so that each can be submitted again while the encoder holds it.
void HostileHost::StartStream(std::unique_ptr<Host::SurfacePool> opaquePool) {
  // The format and memory type are read back from the encoder, since they need not equal the
  // settings that it was given.
  zvxVideoConfig params{};
  Require(plugin_.GetVideoParams(&params) == ZVX_OK, "an initialised encoder has no parameters");
  const zvxFrameFormat& format = params.codec.format;
  const uint16_t memory = params.ioPattern & kIoVideoMemoryInput ? kMemoryVideo : kMemorySystem;
  stream_.pool = params.ioPattern & kIoOpaqueInput ? std::move(opaquePool)
                                                   : MakePool(format, memory | kMemoryExternal | kMemoryForEncoder);
  // The span borrows the pool's array of pointers, so the pool has to live as long as the span.
  stream_.surfaces = {stream_.pool->DescribeOpaque(0).surfaces, kSurfaceCount};
  for (int index = 0; index < kSurfaceCount; ++index) {
    const Clip clip{.width = format.width, .height = format.height, .noise = kNoiseBySurface[index]};
    zvxSurface& surface = *stream_.surfaces[index];
    surface.format = format;
    surface.data.timeStamp = index == 0 ? UINT64_MAX : TimeStampOf(format, index);
    // This fails for an opaque surface that Init was not told of, and then so does its submission.
    stream_.pool->Write(surface, [&](const zvxSurfaceData& planes) { clip.Write(index, planes); });
  }
}

void HostileHost::EndStream() {
  // The locks can be judged only when no task is left that may still hold a surface.
  ExecuteAll();
  for (const zvxSurface* surface : stream_.surfaces) Require(surface->data.lockCount == 0, "a surface stays locked");
  for (const zvxSurface& surface : stream_.flawedSurfaces) Require(surface.data.lockCount == 0, "a flawed one too");
  // A malformed list of buffers may have left the dump off.
  if (const Bytes dump = ReadBytes(dumpFile_); !dump.empty()) {
    const int decoded = CheckAgainstDecoder(stream_.bytes, dump);
    Require(decoded == stream_.framesOut, stream_.framesOut, " frames were coded and ", decoded, " decoded");
    framesDecoded_ += decoded;
    // Otherwise a later stream that writes no dump would be compared with the frames of this one.
    std::filesystem::remove(dumpFile_);
  }
  stream_ = {};
}

void HostileHost::Close() {
  plugin_.Close();
  // As a fuzzed step, Close can come while tasks wait, and they then run on the closed plug-in.
  // EndStream also gives up the surface pool, which has to happen before the allocations are
  // counted.
  EndStream();
  Require(video_.AllocationCount() == 0 && video_.LockedCount() == 0, "video memory stays allocated or locked");
}

zvxSurface& HostileHost::ChooseSurface() {
  return stream_.surfaces.empty() ? strangeSurface_ : *choices_.OneOf(stream_.surfaces);
}

void HostileHost::SubmitFrame() { Submit(nullptr, &ChooseSurface()); }

// No flaw makes the planes seem larger than they are.
void HostileHost::SubmitFlawedFrame() {
  const zvxSurface& sound = ChooseSurface();
  // A list keeps its elements in place, so a surface or control that the encoder still holds does
  // not move when more are added.
  zvxSurface& surface = stream_.flawedSurfaces.emplace_back();
  zvxSurfaceData& data = surface.data;
  surface.format = sound.format;
  data.y = sound.data.y;
  data.uv = sound.data.uv;
  data.memoryId = sound.data.memoryId;
  data.SetPitch(sound.data.Pitch());
  zvxEncodeControl& control = controls_.emplace_back();

  enum Flaw { kBuffer, kFourCC, kWidth, kPitch, kPitchHigh, kNoChroma, kNoPlanes, kTimeStamp, kFrameType, kFlawCount };
  const size_t flaw = choices_.Below(kFlawCount);
  const uint16_t value = choices_.Word();
  switch (flaw) {
    case kFourCC: surface.format.fourCC = value; break;
    case kWidth: surface.format.width = value; break;
    // The pitch may only shrink, as a larger one would lead past the end of the borrowed planes.
    case kPitch: data.pitchLow = std::min(data.pitchLow, value); break;
    case kPitchHigh: data.pitchHigh = value; break;
    case kNoChroma: data.uv = nullptr; break;
    case kNoPlanes: data = {}; break;
    // Rotation carries low bits to the top, so that 16 bits reach the whole 64-bit range: 1
    // rotated by 1 becomes 2^63.
    case kTimeStamp: data.timeStamp = std::rotr(uint64_t{value}, choices_.Byte()); break;
    case kFrameType: control.frameType = value; break;
  }
  // kBuffer has no case above, because Submit spoils the buffer itself.
  Submit(&control, &surface, flaw == kBuffer);
}

zvxStatusCode HostileHost::Submit(zvxEncodeControl* control, zvxSurface* surface, bool flawedBuffer) {
  // A buffer of just the size that the encoder demands can be too small for a frame.
  zvxVideoConfig params{};
  plugin_.GetVideoParams(&params);
  const uint32_t capacity = std::min(params.codec.bufferSizeKB * kBytesPerKB, kAmpleCapacity);

  // Adding at the back and removing at the front of a deque leaves the other elements in place, so
  // the buffer record given to the plug-in keeps its address until its task has run.
  Submission& next = inFlight_.emplace_back();
  zvxBitstreamBuffer& bitstream = next.bitstream;
  // A drain gets the ample buffer without using up a byte of the input.
  bitstream.capacity = surface && choices_.Byte() % 2 ? capacity : kAmpleCapacity;
  if (flawedBuffer) {
    bitstream.capacity = choices_.Word();
    // Rarely() serves as a rotation by 0 or 1. An odd value rotated by 1 gets the top bit, so 5
    // becomes 0x80000002.
    bitstream.dataOffset = std::rotr(uint32_t{choices_.Word()}, choices_.Rarely());
    bitstream.dataLength = std::rotr(uint32_t{choices_.Word()}, choices_.Rarely());
  }
  next.bytes.resize(bitstream.capacity);
  bitstream.data = flawedBuffer && choices_.Rarely() ? nullptr : next.bytes.data();
  next.lengthBefore = bitstream.dataLength;

  const zvxStatusCode status = plugin_.SubmitFrame(control, surface, &bitstream, &next.task);
  // A handle has to come with ZVX_OK and with no other status.
  Require((status == ZVX_OK) == (next.task != 0), "status ", status, " with the handle ", next.task);
  // ZVX_E_NEED_MORE_INPUT also means that the frame was taken, though there is no task for it yet.
  stream_.framesIn += surface && (status == ZVX_OK || status == ZVX_E_NEED_MORE_INPUT);
  if (status != ZVX_OK) inFlight_.pop_back();
  return status;
}

void HostileHost::ExecuteOldest() {
  if (inFlight_.empty()) return;
  const Submission& oldest = inFlight_.front();
  const zvxStatusCode status = plugin_.ExecuteTask(oldest.task);
  const zvxBitstreamBuffer& bitstream = oldest.bitstream;
  // The sum is taken in 64 bits, since an offset and a length near 2^32 would wrap and seem to
  // fit. It is checked before the spans below rely on it.
  Require(uint64_t{bitstream.dataOffset} + bitstream.dataLength <= bitstream.capacity, "the buffer is overfull");
  // Cuts off what the buffer held before submission. With offset 10, an old length of 5 and a new
  // one of 25, the task wrote 20 bytes from byte 15 on.
  const auto written =
      std::span(oldest.bytes).subspan(bitstream.dataOffset, bitstream.dataLength).subspan(oldest.lengthBefore);
  Require(status == ZVX_OK || written.empty(), "a task wrote and answered ", status);
  stream_.failed |= status != ZVX_OK;
  stream_.framesOut += !written.empty();
  stream_.bytes.insert(stream_.bytes.end(), written.begin(), written.end());
  // Comes last, because `oldest`, `bitstream` and `written` all refer to this element.
  inFlight_.pop_front();
}

void HostileHost::ExecuteAll() {
  while (!inFlight_.empty()) ExecuteOldest();
}

int HostileHost::Finish() {
  ExecuteAll();
  zvxStatusCode status = ZVX_OK;
  for (int drains = 0; (status = Submit(nullptr, nullptr)) == ZVX_OK; ExecuteOldest()) {
    // Bounds a drain that keeps answering ZVX_OK: after 5 frames, a seventh such answer is a
    // fault.
    Require(++drains <= stream_.framesIn + 1, "the drain does not end");
  }
  // ZVX_E_NEED_MORE_INPUT says that nothing is left inside, so the counts must agree unless a task
  // failed. Another status, as from an encoder that was not initialised, proves nothing about
  // them.
  Require(status != ZVX_E_NEED_MORE_INPUT || stream_.failed || stream_.framesOut == stream_.framesIn, stream_.framesIn,
          " frames went in and ", stream_.framesOut, " came out");
  Close();
  return framesDecoded_;
}
