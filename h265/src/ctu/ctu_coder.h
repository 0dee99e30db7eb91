// The coder of one CTU at a time: it decides the coding tree, reconstructs it and writes its syntax. Each coding thread
// owns one. It is large and holds every buffer that it needs, so it lives on the heap and allocates nothing.
#pragma once

#include "h265/src/ctu/final_pass.h"
#include "h265/src/ctu/mode_decision.h"
#include "h265/src/ctu/picture_coding.h"
#include "h265/src/entropy/bitstream.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

class H265CtuCoder {
 public:
  // The three records must outlive the coder.
  H265CtuCoder(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps);
  H265CtuCoder(const H265CtuCoder&) = delete;
  H265CtuCoder& operator=(const H265CtuCoder&) = delete;

  // Decides the CTU from the substream's `contexts`, and leaves its final coding data and its unfiltered reconstruction
  // in the picture.
  void CodeCtu(const PictureCoding& picture, const H265Slice& slice, int ctbAddr, const CabacContexts& contexts);

  // Writes coding_quadtree() of the CTU that was coded last.
  void PutCodingQuadtree(H265Bitstream& writer);
  // Counts the same bins.
  void CountCuBits(H265RateEstimator& rateEst);

 private:
  CtuSite site_;
  H265RateEstimator rateEst_;
  TuCoder tuCoder_;
  MotionCompensator compensator_;
  ModeDecision modeDecision_;
  FinalPass finalPass_;
};

}  // namespace H265Enc
