// The HEVC codec object, through which the framework drives the encoder. codec.cpp holds its life cycle and queries,
// and frame_task.cpp the way of a submission.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "h265/src/encoder/encoder.h"
#include "h265/src/encoder/frame_holding.h"
#include "h265/src/encoder/input_surfaces.h"
#include "h265/src/encoder/worker_region.h"
#include "shared/src/video_core.h"
#include "shared/src/video_encode.h"

namespace H265Enc {

class ZVXVideoENCODEH265 final : public VideoENCODE {
 public:
  // `core` may be null.
  static zvxStatusCode Query(VideoCORE* core, const zvxVideoConfig* in, zvxVideoConfig* out);
  static zvxStatusCode QueryIOSurf(VideoCORE* core, const zvxVideoConfig* config, zvxFrameRequest* request);

  explicit ZVXVideoENCODEH265(VideoCORE& core);

  // An Init that fails keeps nothing. A Reset that is refused leaves the running stream alone; one that fails later
  // leaves the object closed.
  zvxStatusCode Init(zvxVideoConfig* config) override;
  zvxStatusCode Reset(zvxVideoConfig* config) override;
  zvxStatusCode Close() override;

  zvxStatusCode GetVideoParams(zvxVideoConfig* config) override;
  zvxStatusCode GetFrameParams(void*) override { return ZVX_E_UNSUPPORTED; }
  zvxStatusCode GetEncodeStats(zvxEncodeStats* stats) override;

  zvxStatusCode CheckFrame(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                           zvxSurface** reordered, zvxEncodeInternalParams* internal) override;
  // Raises the surface's lock counter.
  zvxStatusCode CheckFrameTask(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                               zvxSurface** reordered, zvxEncodeInternalParams* internal,
                               ZVX_TASK_ENTRY* entry) override;
  // Lowers it again, whatever happens. Without a surface it drains; without a bitstream it only takes the frame in.
  zvxStatusCode EncodeFrame(zvxEncodeControl* control, zvxEncodeInternalParams* internal, zvxSurface* surface,
                            zvxBitstreamBuffer* bitstream) override;
  zvxStatusCode CancelFrame(zvxEncodeControl*, zvxEncodeInternalParams*, zvxSurface*, zvxBitstreamBuffer*) override {
    return ZVX_E_UNSUPPORTED;
  }

 private:
  // All that exists from a successful Init to the next Close.
  struct Stream {
    Stream(VideoCORE& core, const void* taskOwner, EncoderSettings settled);

    const EncoderSettings settings;
    InputSurfaces input;
    WorkerRegion region;
    std::unique_ptr<H265Encoder> encoder;
    std::optional<FrameHolding> holding;  // made for the encoder, which decides whether it looks ahead
  };

  struct EncodeTask;

  static zvxStatusCode RunEncodeTask(void* state, void* param, uint32_t threadNumber, uint32_t callNumber);
  static zvxStatusCode CompleteEncodeTask(void* state, void* param, zvxStatusCode status);

  HostEnvironment Environment() const;
  // `startedDump` is the dump file that the stream before a Reset started, which a stream that names it continues.
  zvxStatusCode Open(const SettingsRequest& request, const std::u16string& startedDump = {});

  zvxStatusCode RunAsOwner(EncodeTask& task);
  zvxStatusCode TakeIn(zvxSurface& surface);
  zvxStatusCode WriteNextFrame(zvxBitstreamBuffer& bitstream);
  void ReleaseSurface(zvxSurface& surface);
  void CancelSubmission(const EncodeTask& task);

  VideoCORE& core_;
  std::unique_ptr<Stream> stream_;
  // Over all streams of the object, modulo 2^32.
  std::atomic<uint32_t> bitsWritten_ = 0;
  std::atomic<uint32_t> framesOutput_ = 0;
};

}  // namespace H265Enc
