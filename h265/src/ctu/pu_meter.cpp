/*
 * Scores candidate motion for one PU against the source luma, by SAD or SATD. SetPu has to come
 * first, as it selects the source block and the SAD kernel for the PU's size. Interpolated
 * predictions go to one buffer, which the next such measurement overwrites.
 */
#include "h265/src/ctu/pu_meter.h"

namespace H265Enc {

void PuMeter::SetPu(const PuRect& rect) {
  rect_ = rect;
  source_ = site_.Source(rect.x, rect.y).luma;
  sad_ = SadKernelsForSize(rect.width, rect.height).fixed;
}

int PuMeter::CostUniPredPu(const H265Frame& reference, MotionVector mv, Metric metric) {
  const RefBlock ref = compensator_.Locate<Plane::kLuma>(rect_, reference, mv);
  // Whole-sample motion needs no interpolation, so the reference samples are measured where they
  // lie.
  if (ref.IsInteger()) return Measure(ref.samples, metric);
  const BlockView prediction{prediction_, CuSamples::kPitch};
  Interpolator<Plane::kLuma>(rect_.width, rect_.height).PredictUni(ref, prediction);
  return Measure(prediction, metric);
}

int PuMeter::Cost(const Motion& motion, Metric metric) {
  if (motion.IsBi() && !compensator_.HasIdenticalBiMotion(motion)) return CostBiPredPu(motion, metric);
  const int list = motion.FirstList();
  return CostUniPredPu(site_.RefFrame(list, motion.refIdx[list]), compensator_.Bounds().ClipMv(motion.mv[list]),
                       metric);
}

int PuMeter::CostBiPredPu(const Motion& motion, Metric metric) {
  const BlockView prediction{prediction_, CuSamples::kPitch};
  compensator_.PredictInterPu<Plane::kLuma>(rect_, motion, prediction);
  return Measure(prediction, metric);
}

int PuMeter::Measure(ConstBlockView prediction, Metric metric) const {
  static_assert(CuSamples::kPitch == kSadFixedPitch);
  // The SAD kernel receives a pitch for the prediction only and relies on a fixed one for the
  // source, whereas SATD takes both.
  if (metric == Metric::kSad) return sad_(prediction.data, source_.data, prediction.pitch);
  return SatdBlock(source_.data, source_.pitch, prediction.data, prediction.pitch, rect_.width, rect_.height);
}

}  // namespace H265Enc
