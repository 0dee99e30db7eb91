// What signalling motion costs, in the units of SAD and SATD: estimated bits times the slice's motion multiplier.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/ctu/inter/motion_candidates.h"

namespace H265Enc {

// The estimated bits of one component of a vector difference, by its low 16 bits.
using MvdBitTable = std::array<uint8_t, 1 << 16>;
const MvdBitTable& MvdBits();

// Of an index among `count`, as a truncated unary code.
constexpr int IndexBits(int index, int count) { return index + (index < count - 1); }

// The direction of a PU's prediction; indexes `GetInterDirBits`.
enum InterDirection { kFromList0, kFromList1, kFromBoth };

constexpr InterDirection DirectionOf(const Motion& motion) {
  return motion.IsBi() ? kFromBoth : InterDirection(motion.FirstList());
}

// The bits of a PU's part mode and direction. `previous` is the direction of the PU before it in the CU.
std::array<int, 3> GetInterDirBits(const PuInfo& pu, SliceType sliceType, InterDirection previous);

class MotionRates {
 public:
  void SetLambda(double motionLambda);

  int OfBits(int bits) const { return costs_[bits]; }
  int OfMergeIdx(int mergeIdx) const { return OfBits(IndexBits(mergeIdx, kMergeCandidates)); }

  // Against the cheaper predictor, the first on a tie. Each component is rounded on its own.
  int OfMvd(MotionVector mv, const AmvpCandList& predictors) const {
    const int firstX = Bits(mv.x - predictors[0].x), firstY = Bits(mv.y - predictors[0].y);
    const int secondX = Bits(mv.x - predictors[1].x), secondY = Bits(mv.y - predictors[1].y);
    const bool useSecond = secondX + secondY < firstX + firstY;
    return OfBits(useSecond ? secondX : firstX) + OfBits(useSecond ? secondY : firstY);
  }

  int OfZeroMvd() const { return 2 * OfBits(Bits(0)); }

 private:
  int Bits(int difference) const { return mvdBits_[static_cast<uint16_t>(difference)]; }

  const MvdBitTable& mvdBits_ = MvdBits();
  double lambda_ = 0;
  std::array<int, 33> costs_{};  // by bits; no term has more
};

}  // namespace H265Enc
