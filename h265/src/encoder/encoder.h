// The encoder core: all that one stream needs, and the loop that turns the next frame into an access unit. One thread
// uses it at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "h265/src/analysis/gpu_pre_analysis.h"
#include "h265/src/encoder/access_unit_writer.h"
#include "h265/src/encoder/picture_coder.h"
#include "h265/src/params/settings.h"
#include "h265/src/picture/frame_dump.h"
#include "h265/src/picture/frame_sequencer.h"
#include "h265/src/rate/rate_control.h"

namespace H265Enc {

class H265Encoder {
 public:
  // `region` must outlive the encoder. With `continuesDump` the dump adds to the file that an earlier stream started.
  // Throws std::bad_alloc or KrRuntimeError.
  static zvxStatusCode Create(const EncoderSettings& settings, WorkerRegion& region, bool continuesDump,
                              std::unique_ptr<H265Encoder>& encoder);
  // What Create answers for the settings short of allocating: whether their parameters derive and rate control takes
  // their rates.
  static zvxStatusCode CheckSettings(const EncoderSettings& settings);

  // Whether an encoder of these settings would run the GPU pre-analysis, and so need the runtime.
  static bool RunsGpuPreAnalysis(const EncoderSettings& settings);

  H265Encoder(const H265Encoder&) = delete;
  H265Encoder& operator=(const H265Encoder&) = delete;

  // Copies a mapped NV12 picture in. When it throws, nothing has changed.
  void TakeIn(const zvxSurfaceData& surface);
  // Tells the waiting frames that no input follows.
  void Drain() { sequencer_.Drain(); }
  int WaitingCount() const { return sequencer_.WaitingCount(); }
  // Whether the frame loop analyses the next frame while it codes one, which then has to be waiting already.
  bool LooksAhead() const { return params_.gpuPreAnalysis; }
  // Whether a stream that follows with the same dump file may continue it.
  bool DumpStarted() const { return dump_.Started(); }

  // Appends the next frame in coding order and stamps the buffer; ZVX_E_NEED_MORE_INPUT when no frame is ready. With
  // ZVX_E_BUFFER_TOO_SMALL or an exception the buffer's length stays, the frame is dropped, and the stream goes on
  // without it.
  zvxStatusCode EncodeFrame(zvxBitstreamBuffer& bitstream);

 private:
  H265Encoder(const H265EncoderParams& params, const std::optional<H265BRC>& rateControl, std::u16string dumpFileName,
              bool continuesDump, WorkerRegion& region);

  enum class Verdict { kAccept, kCodeAgain, kDrop };

  bool CodeAccessUnit(H265Frame& frame, NalWriter& out);
  int FrameQp(const H265Frame& frame) const;
  Verdict AskRateControl(const H265Frame& frame, NalWriter& out, uint64_t headerBytes, bool recode);
  Verdict PadToMinimumSize(const H265Frame& frame, NalWriter& out, uint64_t headerBytes);
  void ProvideCodingData();
  void KeepReconstruction(H265Frame& frame);
  void Stamp(const H265Frame& frame, zvxBitstreamBuffer& bitstream) const;

  const H265EncoderParams params_;
  std::optional<H265BRC> rateControl_;  // none at constant QP
  const H265VPS vps_;
  const H265SPS sps_;
  const H265PPS pps_;

  FrameSequencer sequencer_;
  H265Frame reconstruction_;
  std::vector<CodingData> spareCodingData_;  // taken from frames that went back to waiting
  std::optional<GpuPreAnalysis> gpu_;        // ends before the frames, which its queued work may read
  PictureCoder pictureCoder_;
  AccessUnitWriter accessUnit_;
  FrameDump dump_;
  int64_t codedFrames_ = 0;
};

}  // namespace H265Enc
