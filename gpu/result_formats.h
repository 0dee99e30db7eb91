// The block sizes that the GPU program searches, and the elements of the tables that its kernels write.
#pragma once

#include <array>
#include <cstdint>

namespace H265Enc {

// The large sizes come first: they are searched on half-size frames, and then measured on the full-size ones.
enum GpuBlockSize {
  kGpu32x32,
  kGpu32x16,
  kGpu16x32,
  kGpu16x16,
  kGpu16x8,
  kGpu8x16,
  kGpu8x8,
  kGpu8x4,
  kGpu4x8,
  kGpuBlockSizeCount
};

inline constexpr int kGpuLargeSizeCount = kGpu16x16;
inline constexpr int kNoGpuBlockSize = -1;

// The side of the block that one thread of most kernels works on.
inline constexpr int kMacroblockSize = 16;

struct GpuExtent {
  int width;
  int height;

  bool operator==(const GpuExtent&) const = default;
};

inline constexpr std::array<GpuExtent, kGpuBlockSizeCount> kGpuBlocks = {
    {{32, 32}, {32, 16}, {16, 32}, {16, 16}, {16, 8}, {8, 16}, {8, 8}, {8, 4}, {4, 8}}};

// A `GpuBlockSize`, or `kNoGpuBlockSize`.
constexpr int GetGpuBlockSizeIndex(int width, int height) {
  for (int size = 0; size < kGpuBlockSizeCount; ++size) {
    if (kGpuBlocks[size] == GpuExtent{width, height}) return size;
  }
  return kNoGpuBlockSize;
}

// A large block has the distortions at its vector and at the eight quarter-sample positions around it, in raster order.
inline constexpr int kRefinedDistortionStride = 16;
constexpr int RefinedPosition(int dx, int dy) { return 3 * (dy + 1) + dx + 1; }

struct IntraEstimate {
  uint16_t cost;
  uint16_t unused;
};

// Bin m belongs to intra mode m.
using GradientHistogram = std::array<uint16_t, 40>;

}  // namespace H265Enc
