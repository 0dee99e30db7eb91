/*
 * Measures predictions of the current PU against its source block. `SetPu` selects the source, the
 * SAD kernel, the predictor's block and the memo's, so it must precede any measurement.
 */
#include "h265/src/ctu/inter/pu_meter.h"

namespace H265Enc {

void PuMeter::StartCtu() {
  predictor_.StartCtu();
  memo_.Forget();
}

void PuMeter::SetPu(const PuRect& rect) {
  source_ = site_.Source(rect.x, rect.y).luma;
  sad_ = SadKernelsForSize(rect.width, rect.height).fixed;
  predictor_.SetPu(rect);
  memo_.SetPu(rect);
}

// Inlined into both of its uses, so that the view stays in registers.
[[gnu::always_inline]] inline ConstBlockView PuMeter::Prediction(RefVectors refs) {
  // A whole-sample vector is read in place; other predictions share one buffer, which the next
  // overwrites.
  if (refs.IsUni() && refs.first.IsInteger()) return predictor_.Samples(refs.first);
  const BlockView prediction{prediction_, CuSamples::kPitch, kMaxCtuSize, kMaxCtuSize};
  predictor_.Predict(refs, prediction);
  return prediction;
}

int PuMeter::SadOf(RefVectors refs) { return Sad(Prediction(refs)); }

int PuMeter::SatdOf(RefVectors refs) {
  return memo_.Satd(refs, source_, [&] { return Prediction(refs); });
}

}  // namespace H265Enc
