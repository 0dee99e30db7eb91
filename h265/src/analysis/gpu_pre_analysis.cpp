#include "h265/src/analysis/gpu_pre_analysis.h"

#include "h265/src/analysis/gpu_passes.h"
#include "h265/src/picture/slice_setup.h"

namespace H265Enc {
namespace {

// A frame with the position of `frame` and a view of its luma, whose marks can be changed freely.
H265Frame& AppendShadow(H265FrameList& list, const H265Frame& frame) {
  H265Frame& shadow = list.emplace_back();
  static_cast<FramePosition&>(shadow) = frame;
  shadow.BorrowLuma(frame);
  return shadow;
}

}  // namespace

GpuPreAnalysis::GpuPreAnalysis(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps,
                               FrameSequencer& sequencer)
    : params_(params),
      sps_(sps),
      pps_(pps),
      sequencer_(sequencer),
      resources_(AllocateKrResources(params.width, params.height, sps.ordering.max_dec_pic_buffering_minus1 + 1)) {}

const GpuMeResults& GpuPreAnalysis::Analyse(H265Frame& frame, const H265Slice& slice) {
  resources_->SwapHalves();
  frame.gpuCodingIndex = analysedFrames_++;
  RunGpuMeCurr(*resources_, params_, frame, slice, sequencer_.Dpb());
  return resources_->Current().results;
}

// Plays the choice of the next frame and of its references through on the DPB as it will be once `current` is complete.
void GpuPreAnalysis::LookAhead(const H265Frame& current) {
  H265FrameList dpb;
  for (const H265Frame& frame : sequencer_.Dpb()) {
    H265Frame& shadow = AppendShadow(dpb, frame);
    if (&frame != &current) continue;
    shadow.encoded = true;
    shadow.shortTermRef = BecomesReference(params_, current);
  }
  const H265Frame* const expected = sequencer_.SelectNextToEncode(dpb);
  if (!expected) return;

  H265Frame& next = AppendShadow(dpb, *expected);
  const H265Slice slice = SetSlice(params_, sps_, pps_, dpb, next);
  RunGpuMeNext(*resources_, params_, next, slice);
}

}  // namespace H265Enc
