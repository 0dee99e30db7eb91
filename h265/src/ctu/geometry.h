// Where blocks lie inside a CTU: the nodes of its quad-tree, and the prediction units of a CU.
#pragma once

#include "h265/src/picture/coding_data.h"

namespace H265Enc {

inline constexpr int kQuarters = 4;
inline constexpr int kMaxPusInCu = 4;

// A node of the CTU's quad-tree: a CU, an intra PU or a TU. Positions are luma samples from the CTU's corner.
struct QuadBlock {
  int x;
  int y;
  int log2Size;
  int depth;       // below the CTU
  int absPartIdx;  // of its first partition unit
  int numParts;

  int Size() const { return 1 << log2Size; }

  QuadBlock Quarter(int index) const {
    const int half = Size() / 2, parts = numParts / kQuarters;
    return {
        x + (index & 1) * half, y + (index >> 1) * half, log2Size - 1, depth + 1, absPartIdx + index * parts, parts};
  }

  // Visits the blocks `levels` below this one in z-order, until `visit` answers false. Returns whether it never did.
  template <typename Visit>
  bool ForEachBelow(int levels, Visit visit) const {
    const int parts = numParts >> (2 * levels), log2 = log2Size - levels;
    for (int i = 0; i < 1 << (2 * levels); ++i) {
      const int blockX = x + (PartColumn(i) << log2), blockY = y + (PartRow(i) << log2);
      if (!visit(QuadBlock{blockX, blockY, log2, depth + levels, absPartIdx + i * parts, parts})) return false;
    }
    return true;
  }
};

// In luma samples from the CTU's corner.
struct PuRect {
  int x;
  int y;
  int width;
  int height;

  bool operator==(const PuRect&) const = default;

  // 8x4 and 4x8 blocks, which H.265 predicts from one list only.
  bool ForbidsBiPrediction() const { return width + height == 12; }
};

constexpr int PuCount(PartMode mode) { return mode == PartMode::k2Nx2N ? 1 : mode == PartMode::kNxN ? 4 : 2; }

// Two PUs, one above the other or side by side.
constexpr bool IsStacked(PartMode mode) {
  return mode == PartMode::k2NxN || mode == PartMode::k2NxnU || mode == PartMode::k2NxnD;
}
constexpr bool IsSideBySide(PartMode mode) {
  return mode == PartMode::kNx2N || mode == PartMode::knLx2N || mode == PartMode::knRx2N;
}

inline PuRect GetPuRect(const QuadBlock& cu, PartMode mode, int puIdx) {
  // By part mode and PU, in quarters of the CU's side.
  static constexpr PuRect kShapes[][kMaxPusInCu] = {{{0, 0, 4, 4}},
                                                    {{0, 0, 4, 2}, {0, 2, 4, 2}},
                                                    {{0, 0, 2, 4}, {2, 0, 2, 4}},
                                                    {{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}},
                                                    {{0, 0, 4, 1}, {0, 1, 4, 3}},
                                                    {{0, 0, 4, 3}, {0, 3, 4, 1}},
                                                    {{0, 0, 1, 4}, {1, 0, 3, 4}},
                                                    {{0, 0, 3, 4}, {3, 0, 1, 4}}};
  const PuRect& shape = kShapes[static_cast<int>(mode)][puIdx];
  const int quarter = cu.Size() / 4;
  return {cu.x + shape.x * quarter, cu.y + shape.y * quarter, shape.width * quarter, shape.height * quarter};
}

// One prediction unit of an inter CU.
struct PuInfo {
  PuInfo(const QuadBlock& cu, PartMode mode, int puIdx)
      : rect(GetPuRect(cu, mode, puIdx)), partMode(mode), index(puIdx) {}

  PuRect rect;
  PartMode partMode;
  int index;
};

}  // namespace H265Enc
