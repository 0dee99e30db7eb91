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

// Each tile's sum is scaled and rounded on its own.
template <int kTile>
int SatdOfTiles(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height) {
  constexpr int kShift = kTile == 4 ? 1 : 2;
  const auto normalise = [](int sum) { return (sum + (1 << kShift) / 2) >> kShift; };
  SatdKernel* const single = kTile == 4 ? Kernels().Satd4x4 : Kernels().Satd8x8;
  SatdPairKernel* const pair = kTile == 4 ? Kernels().Satd4x4Pair : Kernels().Satd8x8Pair;

  if (width == kTile && height == kTile) return normalise(single(a, pitchA, b, pitchB));
  int total = 0;
  for (ptrdiff_t y = 0; y < height; y += kTile) {
    const uint8_t* const bandA = a + y * pitchA;
    const uint8_t* const bandB = b + y * pitchB;
    int x = 0;
    for (; x + 2 * kTile <= width; x += 2 * kTile) {
      int sums[2];
      pair(bandA + x, pitchA, bandB + x, pitchB, sums);
      total += normalise(sums[0]) + normalise(sums[1]);
    }
    if (x < width) total += normalise(single(bandA + x, pitchA, bandB + x, pitchB));
  }
  return total;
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

// The normalised SATD of a block whose sides are multiples of 4: in 8x8 tiles where they fill it, else in 4x4 tiles.
inline int SatdBlock(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int width, int height) {
  return (width | height) % 8 == 0 ? detail::SatdOfTiles<8>(a, pitchA, b, pitchB, width, height)
                                   : detail::SatdOfTiles<4>(a, pitchA, b, pitchB, width, height);
}

}  // namespace H265Enc
