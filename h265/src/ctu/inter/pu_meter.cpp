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

int PuMeter::Measure(RefVectors refs, Metric metric) {
  if (metric == Metric::kSad) return Sad(Prediction(refs));
  return memo_.Satd(refs, source_, [&] { return Prediction(refs); });
}

ConstBlockView PuMeter::Prediction(RefVectors refs) {
  if (refs.IsUni() && refs.first.IsInteger()) return predictor_.Samples(refs.first);
  const BlockView prediction{prediction_, CuSamples::kPitch, kMaxCtuSize, kMaxCtuSize};
  predictor_.Predict(refs, prediction);
  return prediction;
}

}  // namespace H265Enc
