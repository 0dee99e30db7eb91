/*
 * Predicts a PU by locating its block in one or two reference frames, with clipped vectors, and
 * interpolating from there. A CU's chroma is built PU by PU through the same template.
 */
#include "h265/src/ctu/motion_compensation.h"

namespace H265Enc {

template <Plane kPlane>
void MotionCompensator::PredictInterPu(const PuRect& rect, const Motion& motion, BlockView to) const {
  const auto locate = [&](int list) {
    return Locate<kPlane>(rect, site_.RefFrame(list, motion.refIdx[list]), bounds_.ClipMv(motion.mv[list]));
  };
  const Interpolator<kPlane> interpolator(rect.width, RowsOf(kPlane, rect.height));
  // When both lists hold identical motion, one uni-prediction from the first list stands in for
  // the pair.
  if (motion.IsBi() && !HasIdenticalBiMotion(motion)) {
    interpolator.PredictBi(locate(0), locate(1), to);
  } else {
    interpolator.PredictUni(locate(motion.FirstList()), to);
  }
}

void MotionCompensator::PredictInterChromaCu(const QuadBlock& cu, const PuRecords& pus, BlockView to) const {
  for (int i = 0; i < PuCount(pus[0].partMode); ++i) {
    const PuRect rect = GetPuRect(cu, pus[0].partMode, i);
    // Only rows are halved for chroma: a PU at (16, 16) within its CU goes to column 16, row 8.
    PredictInterPu<Plane::kChroma>(rect, pus[i].GetMotion(), to.At(rect.x - cu.x, (rect.y - cu.y) / 2));
  }
}

template void MotionCompensator::PredictInterPu<Plane::kLuma>(const PuRect&, const Motion&, BlockView) const;
template void MotionCompensator::PredictInterPu<Plane::kChroma>(const PuRect&, const Motion&, BlockView) const;

}  // namespace H265Enc
