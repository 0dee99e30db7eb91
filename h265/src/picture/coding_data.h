// What was decided for a picture, held per partition unit: the square of the smallest TU size. The units of a CTU lie
// together in z-order, and the CTUs in raster order.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/picture/motion_vector.h"

namespace H265Enc {

inline constexpr int kMaxCtuSize = 64;
inline constexpr int kMaxPartsAcross = 16;
inline constexpr int kMaxPartsInCtu = kMaxPartsAcross * kMaxPartsAcross;
inline constexpr int kCuDepthCount = 4;

enum class PartMode : uint8_t { k2Nx2N, k2NxN, kNx2N, kNxN, k2NxnU, k2NxnD, knLx2N, knRx2N, kNone };
enum class PredMode : uint8_t { kInter = 0, kIntra = 1, kNotCoded = 15 };

// Indexes `CuPartData::cbf`.
enum Component { kLuma, kCb, kCr, kComponentCount };

// The chroma intra mode that stands for the CU's first luma mode.
inline constexpr int kIntraDerived = 36;

// The record of one partition unit. All units of a CU, PU or TU carry the values of that block.
struct alignas(16) CuPartData {
  uint8_t depth = 0;    // of the CU below the CTU
  uint8_t trDepth = 0;  // of the TU below the CU
  PartMode partMode = PartMode::kNone;
  PredMode predMode = PredMode::kNotCoded;
  int8_t qp = 0;
  // Bit t: the transform-tree node at TU depth t has coefficients. A leaf's luma bit is in all of its units, the other
  // bits at least in the node's first unit.
  std::array<uint8_t, kComponentCount> cbf{};
  uint8_t lumaIntraMode = 1;
  uint8_t chromaIntraMode = kIntraDerived;
  uint8_t mergeIdx = 0;
  bool merge : 1 = false;
  bool skip : 1 = false;
  std::array<uint8_t, kNumRefLists> mvpIdx{};
  std::array<int8_t, kNumRefLists> refIdx{-1, -1};
  std::array<MotionVector, kNumRefLists> mv{};
  std::array<MotionVector, kNumRefLists> mvd{};

  bool IsIntra() const { return predMode == PredMode::kIntra; }
  bool HasCbf(int component, int tuDepth) const { return (cbf[component] >> tuDepth) & 1; }
  bool HasAnyCbf() const { return (cbf[kLuma] | cbf[kCb] | cbf[kCr]) != 0; }

  Motion GetMotion() const { return {mv, refIdx}; }
  void SetMotion(const Motion& motion) {
    mv = motion.mv;
    refIdx = motion.refIdx;
  }
};
static_assert(sizeof(CuPartData) == 32, "two records to a cache line");

namespace detail {

// A coordinate's bits moved to the even places.
inline constexpr auto kSpreadBits = [] {
  std::array<uint8_t, kMaxPartsAcross> spread{};
  for (int value = 0; value < kMaxPartsAcross; ++value) {
    for (int bit = 0; bit < 4; ++bit) spread[value] |= ((value >> bit) & 1) << (2 * bit);
  }
  return spread;
}();

inline constexpr auto kZOrderToRaster = [] {
  std::array<uint8_t, kMaxPartsInCtu> raster{};
  for (int i = 0; i < kMaxPartsInCtu; ++i) {
    raster[kSpreadBits[i % kMaxPartsAcross] | kSpreadBits[i / kMaxPartsAcross] << 1] = static_cast<uint8_t>(i);
  }
  return raster;
}();

}  // namespace detail

// Conversions between a unit's z-order index and its place in the CTU, for every CTU size.
constexpr int PartIndex(int column, int row) { return detail::kSpreadBits[column] | detail::kSpreadBits[row] << 1; }
constexpr int PartColumn(int absPartIdx) { return detail::kZOrderToRaster[absPartIdx] % kMaxPartsAcross; }
constexpr int PartRow(int absPartIdx) { return detail::kZOrderToRaster[absPartIdx] / kMaxPartsAcross; }

}  // namespace H265Enc
