// The loops of `block_ops.h` that are not inlined, in SSE2.
#include "h265/src/ctu/block_ops.h"

#include <algorithm>
#include <cstring>

#include "h265/kernels/simd.h"

namespace H265Enc {
namespace {

using namespace Simd;

template <typename Work>
ZVX_INLINE void WithPredictionWidth(int width, Work work) {
  // Unequal splits of a CU give the widths 12, 24 and 48. A width outside the list matches
  // nothing, and the work is then not run at all.
  WithWidth<8, 16, 32, 4, 64, 12, 24, 48>(width, work);
}

}  // namespace

void detail::CopyRows(const uint8_t* fromData, int fromPitch, uint8_t* toData, int toPitch, int width, int height) {
  const ConstBlockView from{fromData, fromPitch, width, height};
  const BlockView to{toData, toPitch, width, height};
  WithPredictionWidth(width, [&](auto kWidth) {
    // Rows go in pairs, so the height must be even; an odd one would write a row too many.
    for (int y = 0; y < height; y += 2) {
      std::memcpy(to.Row(y), from.Row(y), kWidth);
      std::memcpy(to.Row(y + 1), from.Row(y + 1), kWidth);
    }
  });
}

void AverageBlocks(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height) {
  WithPredictionWidth(width, [&](auto kWidth) {
    // The lowest set bit of the width is the largest power of two that divides it, so the steps
    // fill a row exactly: 12 gives 4, 24 gives 8, and 64 is capped at 16.
    constexpr int kStep = std::min(kWidth & -kWidth, 16);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kWidth; x += kStep) {
        Store<kStep>(to.Row(y) + x, _mm_avg_epu8(Load<kStep>(a.Row(y) + x), Load<kStep>(b.Row(y) + x)));
      }
    }
  });
}

int MaxValue(PlaneView<const int16_t> block, int width, int height) {
  __m128i max = Splat16<__m128i>(INT16_MIN);
  WithPredictionWidth(width, [&](auto kWidth) {
    for (int y = 0; y < height; y += 2) {
      // Four samples from each of two rows fill the eight lanes; every listed width is a multiple
      // of 4.
      for (int x = 0; x < kWidth; x += 4) max = Max16(max, LoadPair<8>(block.Row(y) + x, block.Row(y + 1) + x));
    }
  });
  int16_t lanes[8];
  Store<16>(lanes, max);
  return std::ranges::max(lanes);
}

}  // namespace H265Enc
