// Measures how well motion predicts the luma of one PU.
#pragma once

#include "h265/kernels/distortion_wrappers.h"
#include "h265/src/ctu/motion_compensation.h"

namespace H265Enc {

enum class Metric { kSad, kSatd };

class PuMeter {
 public:
  PuMeter(const CtuSite& site, const MotionCompensator& compensator) : site_(site), compensator_(compensator) {}

  void SetPu(const PuRect& rect);

  // `mv` lies within the CTU's bounds.
  int CostUniPredPu(const H265Frame& reference, MotionVector mv, Metric metric);
  // Any motion, of one list or both.
  int Cost(const Motion& motion, Metric metric);

 private:
  int CostBiPredPu(const Motion& motion, Metric metric);
  int Measure(ConstBlockView prediction, Metric metric) const;

  const CtuSite& site_;
  const MotionCompensator& compensator_;
  PuRect rect_{};
  ConstBlockView source_{};
  SadFixedKernel* sad_ = nullptr;
  alignas(64) uint8_t prediction_[CuSamples::kPitch * kMaxCtuSize];
};

}  // namespace H265Enc
