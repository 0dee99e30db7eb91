// From a block's width and height to its place among the 25 sizes of the SAD kernels. The functions are always inlined,
// because files of every instruction level call them.
#pragma once

#include <cstdint>

#include "h265/kernels/distortion/distortion.h"

namespace H265Enc {

// The index of a size that has no kernel.
inline constexpr int kNoSadSize = -1;

namespace detail {

inline constexpr unsigned kSadSideStep = 4;
inline constexpr unsigned kSadMaxSide = 64;
inline constexpr unsigned kSadSideCount = kSadMaxSide / kSadSideStep + 1;

// Both tables are indexed by sides in steps; step 0 stands for every side that no block can have.
struct SadSizeTables {
  int8_t exact[kSadSideCount][kSadSideCount];
  int8_t tallest[kSadSideCount];
};

consteval SadSizeTables MakeSadSizeTables() {
  SadSizeTables tables{};
  for (unsigned width = 0; width < kSadSideCount; ++width) {
    tables.tallest[width] = kNoSadSize;
    for (int8_t& index : tables.exact[width]) index = kNoSadSize;
  }
  int8_t next = 0;
#define ZVX_ENTER_SIZE(w, h) \
  tables.tallest[w / kSadSideStep] = tables.exact[w / kSadSideStep][h / kSadSideStep] = next++;
  ZVX_FOR_EACH_BLOCK_SIZE(ZVX_ENTER_SIZE)
#undef ZVX_ENTER_SIZE
  return tables;
}

inline constexpr SadSizeTables kSadSizes = MakeSadSizeTables();

[[gnu::always_inline]] constexpr unsigned SadSideSteps(unsigned side) {
  return side <= kSadMaxSide && side % kSadSideStep == 0 ? side / kSadSideStep : 0;
}

}  // namespace detail

// The size's place in `ZVX_FOR_EACH_BLOCK_SIZE`, or `kNoSadSize`.
[[gnu::always_inline]] constexpr int SadSizeIndex(int width, int height) {
  return detail::kSadSizes.exact[detail::SadSideSteps(width)][detail::SadSideSteps(height)];
}

// The same, but an unlisted height stands for the tallest size of its width.
[[gnu::always_inline]] constexpr int SadSizeIndexOrTallest(int width, int height) {
  const int index = SadSizeIndex(width, height);
  return index != kNoSadSize ? index : detail::kSadSizes.tallest[detail::SadSideSteps(width)];
}

}  // namespace H265Enc
