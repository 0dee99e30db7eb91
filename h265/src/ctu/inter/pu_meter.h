// Measures how well motion predicts the luma of one PU.
#pragma once

#include "h265/src/ctu/inter/pu_predictor.h"
#include "h265/src/ctu/inter/satd_memo.h"

namespace H265Enc {

enum class Metric { kSad, kSatd };

class PuMeter {
 public:
  PuMeter(const CtuSite& site, const MotionCompensator& compensator) : site_(site), predictor_(site, compensator) {}

  void StartCtu();
  void SetPu(const PuRect& rect);

  int PictureOf(int list, int refIdx) const { return predictor_.PictureOf(list, refIdx); }

  ConstBlockView Samples(RefVector ref) const { return predictor_.Samples(ref); }

  int Sad(ConstBlockView prediction) const {
    static_assert(CuSamples::kPitch == kSadFixedPitch);
    return sad_(prediction.data, source_.data, prediction.pitch);
  }

  int CostUniPredPu(RefVector ref, Metric metric) {
    if (metric == Metric::kSad && ref.IsInteger()) return Sad(Samples(ref));
    return Measure({ref, ref}, metric);
  }

  // Any motion, of one list or both.
  int Cost(const Motion& motion, Metric metric) { return Measure(predictor_.Normalise(motion), metric); }

  void Predict(const Motion& motion, BlockView to) { predictor_.Predict(predictor_.Normalise(motion), to); }

 private:
  // Each metric has a function of its own, which holds the prediction only where it is always made: a SATD that the
  // memo knows costs little more than the look-up.
  int Measure(RefVectors refs, Metric metric) { return metric == Metric::kSad ? SadOf(refs) : SatdOf(refs); }
  int SadOf(RefVectors refs);
  int SatdOf(RefVectors refs);
  ConstBlockView Prediction(RefVectors refs);

  const CtuSite& site_;
  ConstBlockView source_{};
  SadFixedKernel* sad_ = nullptr;
  alignas(64) uint8_t prediction_[CuSamples::kPitch * kMaxCtuSize];
  PuPredictor predictor_;
  SatdMemo memo_;
};

}  // namespace H265Enc
