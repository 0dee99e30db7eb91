// The thresholds of the deblocking filter (H.265 8.7.2.5.3 and table 8-12).
#pragma once

#include <cstdint>

#include "h265/kernels/filter/filter.h"

namespace H265Enc {

inline constexpr uint8_t kTcTable[54] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  2,  2,  2,  3,  3,  3,  3,  4,
                                         4, 4, 5, 5, 6, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 22, 24};

inline constexpr uint8_t kBetaTable[52] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  7,
                                           8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32,
                                           34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64};

template <int kSize>
[[gnu::always_inline]] constexpr int ThresholdAt(const uint8_t (&table)[kSize], int q, int bitDepth) {
  const int index = q < 0 ? 0 : q < kSize ? q : kSize - 1;
  return table[index] << (bitDepth - 8);
}

// `qp` is the edge's own for luma, the component's for chroma.
[[gnu::always_inline]] constexpr int Tc(const DeblockEdge& edge, int qp, int bitDepth) {
  return ThresholdAt(kTcTable, qp + 2 * (edge.bs - 1) + edge.tcOffset, bitDepth);
}

[[gnu::always_inline]] constexpr int Beta(const DeblockEdge& edge, int bitDepth) {
  return ThresholdAt(kBetaTable, edge.qp + edge.betaOffset, bitDepth);
}

// A side that bends less than this has its second sample filtered too.
[[gnu::always_inline]] constexpr int SideThreshold(int beta) { return (beta + (beta >> 1)) >> 3; }

// The strong filter needs a step across the edge below this.
[[gnu::always_inline]] constexpr int StrongStepThreshold(int tc) { return (5 * tc + 1) >> 1; }

// A correction of this many times tc marks a true edge of the picture, which the normal filter leaves alone.
inline constexpr int kTrueEdgeFactor = 10;

inline constexpr int kSegmentLines = 4;

}  // namespace H265Enc
