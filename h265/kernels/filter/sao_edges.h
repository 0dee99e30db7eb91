// The geometry of SAO's edge classes (H.265 table 8-13), and the classification of one sample.
#pragma once

#include "h265/kernels/filter/filter.h"

namespace H265Enc {

// The neighbours of the sample (x, y) are (x - dx, y - dy) and (x + dx, y + dy).
struct SaoEdgeStep {
  int dx;
  int dy;
};

inline constexpr SaoEdgeStep kSaoEdgeSteps[kSaoBand] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};

[[gnu::always_inline]] constexpr int SaoEdgeIndex(int a, int c, int b) {
  return (c > a) - (c < a) + (c > b) - (c < b) + kSaoFlatEdgeIndex;
}

}  // namespace H265Enc
