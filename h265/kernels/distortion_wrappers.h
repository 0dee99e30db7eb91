// The wrappers that turn a block size into calls of the distortion slots of the process-wide table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "h265/kernels/distortion/block_sizes.h"
#include "h265/kernels/kernel_table.h"

namespace H265Enc {

// The two SAD kernels of one block size.
struct SadKernels {
  SadFixedKernel* fixed;
  SadPitchedKernel* pitched;
};

namespace detail {

struct SadSlots {
  SadFixedKernel* DistortionKernels::*fixed;
  SadPitchedKernel* DistortionKernels::*pitched;
};

#define ZVX_SAD_SLOTS(w, h) {&DistortionKernels::SadFixed##w##x##h, &DistortionKernels::SadPitched##w##x##h},
inline constexpr SadSlots kSadSlots[] = {ZVX_FOR_EACH_BLOCK_SIZE(ZVX_SAD_SLOTS)};
#undef ZVX_SAD_SLOTS

template <int kTile, typename Visit>
void ForEachTileOfSize(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height, Visit visit) {
  constexpr int kShift = kTile == 4 ? 1 : 2;
  const auto normalise = [](int sum) { return (sum + (1 << kShift) / 2) >> kShift; };
  SatdKernel* const single = kTile == 4 ? Kernels().Satd4x4 : Kernels().Satd8x8;
  SatdPairKernel* const pair = kTile == 4 ? Kernels().Satd4x4Pair : Kernels().Satd8x8Pair;

  if (width == kTile && height == kTile) return visit(0, 0, normalise(single(a, pitchA, b, pitchB)));
  for (int y = 0; y < height; y += kTile) {
    const uint8_t* const bandA = a + ptrdiff_t{y} * pitchA;
    const uint8_t* const bandB = b + ptrdiff_t{y} * pitchB;
    int x = 0;
    for (; x + 2 * kTile <= width; x += 2 * kTile) {
      int sums[2];
      pair(bandA + x, pitchA, bandB + x, pitchB, sums);
      for (int i = 0; i < 2; ++i) visit(x / kTile + i, y / kTile, normalise(sums[i]));
    }
    if (x < width) visit(x / kTile, y / kTile, normalise(single(bandA + x, pitchA, bandB + x, pitchB)));
  }
}

}  // namespace detail

// For a search that measures many candidates of one size. An unlisted height gets the kernels of the tallest size of
// its width; an unlisted width gets null pointers.
inline SadKernels SadKernelsForSize(int width, int height) {
  const int index = SadSizeIndexOrTallest(width, height);
  if (index == kNoSadSize) return {};
  return {Kernels().*detail::kSadSlots[index].fixed, Kernels().*detail::kSadSlots[index].pitched};
}

// The SAD of `a` against `b`, whose pitch is `kSadFixedPitch`; -1 for an unlisted width.
inline int SadFixedBySize(const uint8_t* a, const uint8_t* b, int pitchA, int width, int height) {
  SadFixedKernel* const kernel = SadKernelsForSize(width, height).fixed;
  return kernel ? kernel(a, b, pitchA) : -1;
}

// The SAD of `a` against `b`; -1 for an unlisted width.
inline int SadPitchedBySize(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height) {
  SadPitchedKernel* const kernel = SadKernelsForSize(width, height).pitched;
  return kernel ? kernel(a, b, pitchA, pitchB) : -1;
}

// Calls `visit(column, row, satd)` for the tiles of a block whose sides are multiples of 4: 8x8 tiles where they fill
// it, else 4x4 tiles. Each tile's sum is scaled and rounded on its own.
template <typename Visit>
void ForEachSatdTile(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height, Visit visit) {
  if ((width | height) % 8 == 0) return detail::ForEachTileOfSize<8>(a, pitchA, b, pitchB, width, height, visit);
  detail::ForEachTileOfSize<4>(a, pitchA, b, pitchB, width, height, visit);
}

// The normalised SATD of such a block.
inline int SatdBlock(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height) {
  int total = 0;
  ForEachSatdTile(a, pitchA, b, pitchB, width, height, [&](int, int, int satd) { total += satd; });
  return total;
}

}  // namespace H265Enc
