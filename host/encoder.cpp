#include "host/encoder.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "h265/src/params/config_fields.h"

namespace Host {
namespace {

constexpr std::chrono::milliseconds kSurfacePollInterval{1};

// At least what the encoder demands. Noise at a low constant QP outgrows that, so an ample room holds two raw frames
// and their headers as well.
uint32_t BitstreamCapacity(const zvxCodecConfig& codec, OutputRoom room) {
  constexpr uint64_t kHeaderBytes = 4096;
  const uint64_t demanded = H265Enc::BufferBytes(codec);
  const uint64_t rawFrame = uint64_t{codec.format.width} * codec.format.height * 3 / 2;
  const uint64_t ample = room == OutputRoom::kAmple ? 2 * rawFrame + kHeaderBytes : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(std::max(demanded, ample), std::numeric_limits<int32_t>::max()));
}

}  // namespace

Encoder::Encoder(Session& session, uint16_t opaqueMemoryType, OutputRoom room)
    : session_(session), opaqueMemoryType_(opaqueMemoryType), room_(room), plugin_(session) {}

zvxStatusCode Encoder::Init(const zvxVideoConfig& config) { return Configure(&Plugin::Init, config); }

zvxStatusCode Encoder::Reset(const zvxVideoConfig& config) {
  if (zvxStatusCode status = FinishAll()) return status;
  return Configure(&Plugin::Reset, config);
}

zvxStatusCode Encoder::Close() {
  const zvxStatusCode finished = FinishAll();
  const zvxStatusCode closed = plugin_.Close();
  pool_.reset();
  return finished != ZVX_OK ? finished : closed;
}

// Opaque surfaces have to exist before the encoder starts. Others are made afterwards, for the completed settings.
zvxStatusCode Encoder::Configure(Configuration configure, zvxVideoConfig config) {
  std::unique_ptr<SurfacePool> pool = config.ioPattern & kIoOpaqueInput ? MakePool(config) : nullptr;
  zvxExtOpaqueSurfaces opaque{};
  std::vector<zvxExtBufferHeader*> buffers;
  if (pool) {
    opaque = pool->DescribeOpaque(opaqueMemoryType_);
    if (config.ext.buffers) buffers.assign(config.ext.buffers, config.ext.buffers + config.ext.count);
    buffers.push_back(&opaque.header);
    config.ext.buffers = buffers.data();
    config.ext.count = static_cast<uint16_t>(buffers.size());
  }

  const zvxStatusCode status = (plugin_.*configure)(&config);
  if (status < ZVX_OK) return status;
  if (zvxStatusCode failure = plugin_.GetVideoParams(&params_)) return failure;
  spare_.clear();
  pool_ = pool ? std::move(pool) : MakePool(params_);
  return pool_ ? status : ZVX_E_INVALID_CONFIG;
}

// Null when the plug-in refuses the settings.
std::unique_ptr<SurfacePool> Encoder::MakePool(zvxVideoConfig config) {
  zvxFrameRequest request{};
  if (plugin_.QueryIOSurf(&config, &request) < ZVX_OK) return nullptr;
  // What a Reset leaves unset keeps its value, and with it its need for surfaces.
  if (pool_) request.suggestedCount = std::max(request.suggestedCount, pool_->Size());
  return std::make_unique<SurfacePool>(session_.Core(), request);
}

zvxStatusCode Encoder::Encode(uint64_t timeStamp, const FrameWriter& write) {
  if (!pool_) return ZVX_E_NOT_INITIALIZED;
  zvxSurface* surface = nullptr;
  if (zvxStatusCode status = WaitForFreeSurface(surface)) return status;
  if (zvxStatusCode status = pool_->Write(*surface, write)) return status;
  surface->format = params_.codec.format;
  surface->data.timeStamp = timeStamp;
  const zvxStatusCode status = Submit(surface);
  return status == ZVX_E_NEED_MORE_INPUT ? ZVX_OK : status;
}

zvxStatusCode Encoder::Drain() {
  zvxStatusCode status = ZVX_OK;
  while (status == ZVX_OK) status = Submit(nullptr);
  const zvxStatusCode finished = FinishAll();
  return status == ZVX_E_NEED_MORE_INPUT ? finished : status;
}

std::vector<Packet> Encoder::TakePackets() { return std::exchange(packets_, {}); }

zvxStatusCode Encoder::WaitForFreeSurface(zvxSurface*& surface) {
  while (!(surface = pool_->FindFree())) {
    if (inFlight_.empty()) {
      // The surfaces are with tasks that only take a frame in, and those have no handle to wait for.
      std::this_thread::sleep_for(kSurfacePollInterval);
    } else if (zvxStatusCode status = FinishOldest()) {
      return status;
    }
  }
  return ZVX_OK;
}

std::unique_ptr<Encoder::Submission> Encoder::TakeSubmission() {
  if (spare_.empty()) {
    auto fresh = std::make_unique<Submission>();
    fresh->bitstream.capacity = BitstreamCapacity(params_.codec, room_);
    fresh->bytes = std::make_unique_for_overwrite<uint8_t[]>(fresh->bitstream.capacity);
    fresh->bitstream.data = fresh->bytes.get();
    return fresh;
  }
  std::unique_ptr<Submission> submission = std::move(spare_.back());
  spare_.pop_back();
  return submission;
}

zvxStatusCode Encoder::Submit(zvxSurface* surface) {
  std::unique_ptr<Submission> submission = TakeSubmission();
  submission->task = 0;
  const zvxStatusCode status = plugin_.SubmitFrame(nullptr, surface, &submission->bitstream, &submission->task);
  if (submission->task == 0) {
    spare_.push_back(std::move(submission));
    return status;
  }
  inFlight_.push_back(std::move(submission));
  return inFlight_.size() >= params_.asyncDepth ? FinishOldest() : ZVX_OK;
}

// A frame that fits neither the output nor the decoder's buffer is dropped, and the stream goes on without it, so that
// is no failure here: the frame becomes a packet without bytes.
zvxStatusCode Encoder::FinishOldest() {
  const zvxStatusCode status = plugin_.ExecuteTask(inFlight_.front()->task);
  spare_.push_back(std::move(inFlight_.front()));
  inFlight_.pop_front();

  zvxBitstreamBuffer& bitstream = spare_.back()->bitstream;
  const uint32_t length = std::exchange(bitstream.dataLength, 0);
  if (status == ZVX_E_BUFFER_TOO_SMALL) {
    packets_.push_back({});
    return ZVX_OK;
  }
  if (status == ZVX_OK && length > 0) {
    const uint8_t* bytes = bitstream.data + bitstream.dataOffset;
    packets_.push_back({{bytes, bytes + length}, bitstream.timeStamp, bitstream.decodeTimeStamp, bitstream.frameType});
  }
  return status;
}

// Answers the first failure.
zvxStatusCode Encoder::FinishAll() {
  zvxStatusCode result = ZVX_OK;
  while (!inFlight_.empty()) {
    const zvxStatusCode status = FinishOldest();
    if (result == ZVX_OK) result = status;
  }
  return result;
}

}  // namespace Host
