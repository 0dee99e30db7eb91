// The two stages of the 4 x 4 transforms as plain matrix products. The whole block is one vector, two rows in each
// lane.
#pragma once

#include "h265/kernels/transform/vector/product.h"

namespace H265Enc {
namespace {

enum class Direction { kForward, kInverse };

// The weights of inputs 2 * `pair` and 2 * `pair` + 1 in `output`.
template <typename Transform, Direction kDirection>
constexpr WeightPair Weights4(int output, int pair) {
  const auto& m = Transform::kMatrix.at;
  if (kDirection == Direction::kForward) return {m[output][2 * pair], m[output][2 * pair + 1]};
  return {m[2 * pair][output], m[2 * pair + 1][output]};
}

template <typename Transform, Direction kDirection>
ZVX_INLINE Vec TransformRows4x4(Vec block, Scaling scaling) {
  static constexpr Weights<1, 2> kWeights([](WeightPlace p) { return Weights4<Transform, kDirection>(p.dword, p.in); });
  const Wide pairs[] = {{Shuffle32<0, 0, 0, 0>(block), Shuffle32<2, 2, 2, 2>(block)},
                        {Shuffle32<1, 1, 1, 1>(block), Shuffle32<3, 3, 3, 3>(block)}};
  Wide sums[1];
  Multiply(pairs, kWeights, sums);
  return scaling.Narrow(sums[0]);
}

template <typename Transform, Direction kDirection>
ZVX_INLINE Vec TransformColumns4x4(Vec block, Scaling scaling) {
  static constexpr Weights<2, 2> kWeights(
      [](WeightPlace p) { return Weights4<Transform, kDirection>(2 * p.lane + p.out, p.lane ^ p.in); });
  const Vec rowPairs = Shuffle16<0, 4, 1, 5, 2, 6, 3, 7>(block);
  const Vec pairs[] = {rowPairs, SwapLanes(rowPairs)};
  Vec sums[2];
  Multiply(pairs, kWeights, sums);
  return scaling.Narrow({sums[0], sums[1]});
}

}  // namespace
}  // namespace H265Enc
