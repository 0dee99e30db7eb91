/*
 * Predicts interleaved chroma, at full luma width in bytes and half the luma height, by locating
 * the block of each list in its reference and passing it to the interpolator.
 */
#include "h265/src/ctu/inter/motion_compensation.h"

#include "h265/src/ctu/inter/interpolation.h"

namespace H265Enc {

void MotionCompensator::PredictInterChromaPu(const PuRect& rect, const Motion& motion, BlockView to) const {
  const auto locate = [&](int list) {
    const H265Frame& reference = site_.RefFrame(list, motion.refIdx[list]);
    const MotionVector mv = bounds_.ClipMv(motion.mv[list]);
    // A pair of chroma bytes spans two luma columns, so luma x is already a byte offset. For mv.x
    // = -3 the shift gives -1, hence -2 bytes, and the fraction is 5, together -3/8 of a chroma
    // sample.
    const int x = site_.ctuX + rect.x + 2 * (mv.x >> 3), y = (site_.ctuY + rect.y) / 2 + (mv.y >> 3);
    return RefBlock{reference.Chroma().Crop(x, y), mv.x & 7, mv.y & 7};
  };
  const Interpolator<Plane::kChroma> interpolator(rect.width, rect.height / 2);
  if (motion.IsBi() && !HasIdenticalBiMotion(motion)) {
    interpolator.PredictBi(locate(0), locate(1), to);
  } else {
    interpolator.PredictUni(locate(motion.FirstList()), to);
  }
}

void MotionCompensator::PredictInterChromaCu(const QuadBlock& cu, const PuRecords& pus, BlockView to) const {
  for (int i = 0; i < PuCount(pus[0].partMode); ++i) {
    const PuRect rect = GetPuRect(cu, pus[0].partMode, i);
    PredictInterChromaPu(rect, pus[i].GetMotion(), to.Crop(rect.x - cu.x, (rect.y - cu.y) / 2));
  }
}

}  // namespace H265Enc
