#include "tests/framework/echo_codec.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "scheduler/src/task_record.h"
#include "shared/src/config_checks.h"
#include "shared/src/hevc_codec.h"
#include "tests/framework/partial_codec.h"

namespace {

class EchoCodec final : public PartialCodec {
 public:
  explicit EchoCodec(VideoCORE& core) : core_(core) {}

  zvxStatusCode Init(zvxVideoConfig* config) override {
    if (zvxStatusCode status = CheckEncoderVideoConfig(config, core_.IsExternalFrameAllocator(), false)) return status;
    config_ = *config;
    const auto* opaque = FindExtBuffer<zvxExtOpaqueSurfaces>(config->ext, kExtOpaqueSurfaces);
    if (!opaque) return ZVX_OK;
    zvxFrameRequest request{{}, config->codec.format, opaque->memoryType, opaque->surfaceCount, opaque->surfaceCount,
                            0};
    return core_.AllocOpaqueFrames(&request, &opaqueFrames_, opaque->surfaces, opaque->surfaceCount);
  }

  zvxStatusCode Reset(zvxVideoConfig* config) override {
    Close();
    return Init(config);
  }

  zvxStatusCode Close() override {
    held_.clear();
    heldCount_ = 0;
    const zvxStatusCode status = core_.FreeFrames(&opaqueFrames_, kSearchJoinedCores);
    return config_.codec.targetKbps == kEchoUnclosableKbps ? ZVX_E_LOCK_FAILED : status;
  }

  zvxStatusCode GetVideoParams(zvxVideoConfig* config) override {
    *config = config_;
    config->ext = {};
    return ZVX_OK;
  }

  zvxStatusCode CheckFrame(zvxEncodeControl*, zvxSurface* surface, zvxBitstreamBuffer*, zvxSurface** reordered,
                           zvxEncodeInternalParams*) override {
    *reordered = surface;
    if (!surface && heldCount_ == 0) return ZVX_E_NEED_MORE_INPUT;
    if (!surface) --heldCount_;
    if (!surface || heldCount_ + 1 == config_.codec.gopRefDistance) return ZVX_OK;
    ++heldCount_;
    return ZVX_E_NEED_MORE_INPUT_SUBMITTED;
  }

  zvxStatusCode CheckFrameTask(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                               zvxSurface** reordered, zvxEncodeInternalParams* internal,
                               ZVX_TASK_ENTRY* entry) override {
    const zvxStatusCode status = CheckFrame(control, surface, bitstream, reordered, internal);
    if (status == ZVX_E_NEED_MORE_INPUT) return status;
    if (surface) core_.IncreaseFrameRef(&RealSurface(surface)->data, kSearchJoinedCores);
    *entry = {this, new Task{surface, status == ZVX_OK ? bitstream : nullptr}, Run, Complete, {}, 1, "Echo"};
    return status;
  }

  zvxStatusCode EncodeFrame(zvxEncodeControl*, zvxEncodeInternalParams*, zvxSurface* surface,
                            zvxBitstreamBuffer* bitstream) override {
    if (zvxStatusCode status = surface ? TakeIn(*surface) : ZVX_OK) return status;
    if (!bitstream || held_.empty()) return ZVX_OK;
    std::ranges::copy(held_.front().bytes, bitstream->data);
    bitstream->dataLength = static_cast<uint32_t>(held_.front().bytes.size());
    bitstream->timeStamp = held_.front().timeStamp;
    held_.pop_front();
    return ZVX_OK;
  }

 private:
  struct Task {
    zvxSurface* surface;
    zvxBitstreamBuffer* bitstream;
  };

  struct Frame {
    std::vector<uint8_t> bytes;
    uint64_t timeStamp;
  };

  static zvxStatusCode Run(void* codec, void* param, uint32_t, uint32_t) {
    const Task& task = *static_cast<Task*>(param);
    return static_cast<EchoCodec*>(codec)->EncodeFrame(nullptr, nullptr, task.surface, task.bitstream);
  }

  static zvxStatusCode Complete(void* codec, void* param, zvxStatusCode) {
    const std::unique_ptr<Task> task(static_cast<Task*>(param));
    auto& self = *static_cast<EchoCodec*>(codec);
    return task->surface ? self.core_.DecreaseFrameRef(&self.RealSurface(task->surface)->data, kSearchJoinedCores)
                         : ZVX_OK;
  }

  zvxSurface* RealSurface(zvxSurface* surface) {
    return config_.ioPattern & kIoOpaqueInput ? core_.GetInternalSurface(surface, kSearchJoinedCores) : surface;
  }

  zvxStatusCode TakeIn(zvxSurface& surface) {
    if (surface.data.timeStamp == kEchoFailingTimeStamp) return ZVX_E_BUFFER_TOO_SMALL;
    const size_t lumaBytes = size_t{surface.format.width} * surface.format.height;
    Frame& frame = held_.emplace_back(Frame{std::vector<uint8_t>(lumaBytes * 3 / 2), surface.data.timeStamp});
    zvxSurface copy{};
    copy.format = surface.format;
    copy.data.y = frame.bytes.data();
    copy.data.uv = copy.data.y + lumaBytes;
    copy.data.SetPitch(surface.format.width);
    return core_.CopyFrameByMemType(&copy, kMemoryInternal | kMemorySystem, RealSurface(&surface),
                                    kMemoryExternal | kMemoryVideo);
  }

  VideoCORE& core_;
  zvxVideoConfig config_{};
  zvxFrameResponse opaqueFrames_{};
  int heldCount_ = 0;       // on the host's thread
  std::deque<Frame> held_;  // on the scheduler's
};

}  // namespace

std::unique_ptr<VideoENCODE> NewHevcCodec(VideoCORE* core, zvxStatusCode* status) {
  *status = ZVX_OK;
  return std::make_unique<EchoCodec>(*core);
}

zvxStatusCode QueryHevcCodec(VideoCORE*, zvxVideoConfig* in, zvxVideoConfig* out) {
  if (in) out->codec = in->codec;
  return ZVX_OK;
}

zvxStatusCode QueryHevcCodecIOSurf(VideoCORE*, zvxVideoConfig* config, zvxFrameRequest* request) {
  request->format = config->codec.format;
  request->type = config->ioPattern & kIoOpaqueInput ? kMemoryOpaque : kMemoryExternal;
  request->type |= config->ioPattern & kIoVideoMemoryInput ? kMemoryVideo : kMemorySystem;
  request->minimumCount = config->codec.gopRefDistance;
  request->suggestedCount = std::max(config->codec.gopRefDistance, config->asyncDepth);
  return ZVX_OK;
}
