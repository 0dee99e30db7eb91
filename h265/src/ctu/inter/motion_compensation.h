// The range of a CTU's vectors, and chroma prediction from motion (H.265 clause 8.5.3.3, without weights). Luma, which
// the searches predict over and over, is the job of `PuPredictor`.
#pragma once

#include <algorithm>

#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// The vectors of a CTU that stay inside the references' borders. Further out a reference only repeats its edge, so a
// clipped vector predicts the same samples.
class MvBounds {
 public:
  MvBounds() = default;
  explicit MvBounds(const CtuSite& site)
      : minX_(Bound(-site.ctuX - site.params.ctuSize - kMargin)),
        maxX_(Bound(site.widthLeft + kMargin)),
        minY_(Bound(-site.ctuY - site.params.ctuSize - kMargin)),
        maxY_(Bound(site.heightLeft + kMargin)) {}

  bool Contains(int x, int y) const { return x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_; }

  MotionVector ClipMv(MotionVector mv) const {
    return MotionVector::Of(std::clamp<int>(mv.x, minX_, maxX_), std::clamp<int>(mv.y, minY_, maxY_));
  }

 private:
  static constexpr int kMargin = 7;
  static int Bound(int samples) { return std::clamp(4 * samples, int{INT16_MIN}, int{INT16_MAX}); }

  int minX_ = 0;
  int maxX_ = 0;
  int minY_ = 0;
  int maxY_ = 0;
};

class MotionCompensator {
 public:
  explicit MotionCompensator(const CtuSite& site) : site_(site) {}

  void StartCtu() { bounds_ = MvBounds(site_); }
  const MvBounds& Bounds() const { return bounds_; }

  // Both lists name one picture and one vector, which predicts as that list alone does.
  bool HasIdenticalBiMotion(const Motion& motion) const {
    return motion.IsBi() && motion.mv[0] == motion.mv[1] &&
           &site_.RefFrame(0, motion.refIdx[0]) == &site_.RefFrame(1, motion.refIdx[1]);
  }

  void PredictInterChromaPu(const PuRect& rect, const Motion& motion, BlockView to) const;

  // `to` starts at the CU's corner.
  void PredictInterChromaCu(const QuadBlock& cu, const PuRecords& pus, BlockView to) const;

 private:
  const CtuSite& site_;
  MvBounds bounds_;
};

}  // namespace H265Enc
