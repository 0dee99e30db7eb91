/*
 * Turns motion syntax into costs: a table of vector difference bits built on first use, fixed bit
 * counts for part mode and direction, and a cost per bit count that is recomputed when lambda
 * changes.
 */
#include "h265/src/ctu/inter/motion_rates.h"

#include <cmath>
#include <numbers>

namespace H265Enc {

// 2 log2(|d| + 1) + 2, truncated. The single-precision factors are part of the definition: they put the values at the
// powers of two just below the integer.
const MvdBitTable& MvdBits() {
  static const MvdBitTable table = [] {
    constexpr float kTwoOverLn2 = 2.0f / std::numbers::ln2_v<float>;
    // A zero difference costs 1 bit, not the 2 of the formula.
    MvdBitTable bits{1};
    for (int magnitude = 1; magnitude <= INT16_MAX; ++magnitude) {
      const auto logarithm = static_cast<float>(std::log(magnitude + 1.0));
      // A negative difference is found at its low 16 bits: -4 is entry 65532 and costs 6 bits, as
      // 4 does.
      bits[magnitude] = bits[bits.size() - magnitude] = static_cast<uint8_t>(double{logarithm} * kTwoOverLn2 + 2.0);
    }
    // -32768 has no positive twin in the loop.
    bits[-INT16_MIN] = bits[INT16_MAX];
    return bits;
  }();
  return table;
}

std::array<int, 3> GetInterDirBits(const PuInfo& pu, SliceType sliceType, InterDirection previous) {
  using Bits = std::array<int, 3>;
  const bool stacked = IsStacked(pu.partMode), square = !stacked && !IsSideBySide(pu.partMode);
  if (sliceType == SliceType::kP) return square ? Bits{1, 3, 5} : Bits{3, 0, 0};
  if (square) return {3, 3, 5};
  if (pu.index == 0) return {0, stacked ? 0 : 2, 3};
  // Rows go by the previous PU's direction, columns by this one's.
  const Bits byPrevious[] = {{5, 7, 7}, {stacked ? 7 : 5, 5, 7}, {6, 6, 6}};
  return byPrevious[previous];
}

void MotionRates::SetLambda(double motionLambda) {
  if (motionLambda == lambda_) return;
  lambda_ = motionLambda;
  for (int bits = 0; int& cost : costs_) cost = static_cast<int>(bits++ * motionLambda + 0.5);
}

}  // namespace H265Enc
