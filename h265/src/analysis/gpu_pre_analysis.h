// The GPU pre-analysis as the frame loop sees it: two calls per frame, on the thread that owns the frame and in its
// first coding pass only. Everything here throws KrRuntimeError when the runtime fails.
#pragma once

#include "h265/src/analysis/kr_resources.h"
#include "h265/src/picture/frame_sequencer.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

class GpuPreAnalysis {
 public:
  // The arguments must outlive it.
  GpuPreAnalysis(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps, FrameSequencer& sequencer);

  // For the frame in progress, whose references are chosen. The results are valid until the next call.
  const GpuMeResults& Analyse(H265Frame& frame, const H265Slice& slice);

  // Starts on the frame that is expected to follow `current`. It changes neither the DPB nor the current results, so it
  // may run while `current` is coded, and a wrong guess costs only time.
  void LookAhead(const H265Frame& current);

 private:
  const H265EncoderParams& params_;
  const H265SPS& sps_;
  const H265PPS& pps_;
  FrameSequencer& sequencer_;
  const OwnedKrResources resources_;
  int64_t analysedFrames_ = 0;
};

}  // namespace H265Enc
