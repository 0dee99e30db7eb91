// The distortion kernels: sums of absolute differences (SAD), of absolute Hadamard coefficients (SATD), and gradient
// histograms. Pitches count samples and may be negative. Every form reads its blocks and nothing beside them, and needs
// no alignment. Sums are exact and unscaled.
#pragma once

#include <cstdint>

#include "h265/kernels/kernel_set.h"

// Calls `X(width, height, arguments...)` for each of the 25 sizes that a prediction block can have.
// clang-format off
#define ZVX_FOR_EACH_BLOCK_SIZE_WITH(X, ...)                                            \
  X(4, 4, __VA_ARGS__) X(4, 8, __VA_ARGS__) X(4, 16, __VA_ARGS__)                       \
  X(8, 4, __VA_ARGS__) X(8, 8, __VA_ARGS__) X(8, 16, __VA_ARGS__) X(8, 32, __VA_ARGS__) \
  X(12, 16, __VA_ARGS__)                                                                \
  X(16, 4, __VA_ARGS__) X(16, 8, __VA_ARGS__) X(16, 12, __VA_ARGS__)                    \
  X(16, 16, __VA_ARGS__) X(16, 32, __VA_ARGS__) X(16, 64, __VA_ARGS__)                  \
  X(24, 32, __VA_ARGS__)                                                                \
  X(32, 8, __VA_ARGS__) X(32, 16, __VA_ARGS__) X(32, 24, __VA_ARGS__)                   \
  X(32, 32, __VA_ARGS__) X(32, 64, __VA_ARGS__)                                         \
  X(48, 64, __VA_ARGS__)                                                                \
  X(64, 16, __VA_ARGS__) X(64, 32, __VA_ARGS__) X(64, 48, __VA_ARGS__) X(64, 64, __VA_ARGS__)
// clang-format on

// The same with `X(width, height)`.
#define ZVX_FOR_EACH_BLOCK_SIZE(X) ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_APPLY_TO_SIZE, X)
#define ZVX_APPLY_TO_SIZE(w, h, X) X(w, h)

namespace H265Enc {

// The pitch of block `b` of the `SadFixed` slots.
inline constexpr int kSadFixedPitch = 64;

// The bins of one gradient histogram. Bin m belongs to intra mode m, so only bins 2 to 34 are ever above zero.
inline constexpr int kGradientBins = 40;

using SadFixedKernel = int(const uint8_t* a, const uint8_t* b, int pitchA);
using SadPitchedKernel = int(const uint8_t* a, const uint8_t* b, int pitchA, int pitchB);
using SadX3Kernel = void(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1,
                         const uint8_t* ref2, int refPitch, int width, int height, int out[3]);
using SadX4Kernel = void(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1,
                         const uint8_t* ref2, const uint8_t* ref3, int refPitch, int width, int height, int out[4]);
using Sad16uKernel = int(const uint16_t* a, int pitchA, const uint16_t* b, int pitchB, int width, int height);
using SatdKernel = int(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB);
using SatdPairKernel = void(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int out[2]);
using AnalyzeGradientKernel = void(const uint8_t* plane, uint16_t* histograms4x4, uint16_t* histograms8x8, int width,
                                   int height, int pitch);

struct DistortionKernels {
  // `SadFixed4x4` to `SadFixed64x64` and `SadPitched4x4` to `SadPitched64x64`.
#define ZVX_SAD_SLOTS(w, h)          \
  SadFixedKernel* SadFixed##w##x##h; \
  SadPitchedKernel* SadPitched##w##x##h;
  ZVX_FOR_EACH_BLOCK_SIZE(ZVX_SAD_SLOTS)
#undef ZVX_SAD_SLOTS

  // One SAD for each reference. The vector forms take only the 25 block sizes and write nothing for any other.
  SadX3Kernel* SadX3;
  SadX4Kernel* SadX4;

  // The samples are read as signed, and no difference may exceed 4095. The vector forms take only the 25 block sizes
  // and return -1 for any other.
  Sad16uKernel* Sad16u;

  // A pair is the block at `a` and `b`, then the block to its right.
  SatdKernel* Satd4x4;
  SatdKernel* Satd8x8;
  SatdPairKernel* Satd4x4Pair;
  SatdPairKernel* Satd8x8Pair;

  // Adds the magnitude of each sample's Sobel gradient to the bin of the intra mode that runs along its edge. Writes
  // one histogram for every whole 4x4 and every whole 8x8 block, densely in raster order; 8x8 bins saturate. Away from
  // the picture's edge the vector forms work in single precision, which moves the three gradients (-834, 181), (834,
  // -181) and (887, 535) one bin up. Only the last can occur: the sum of a Sobel gradient's two parts is always even.
  AnalyzeGradientKernel* AnalyzeGradient8u;
};

// Fills every slot of the family with the forms of `set`.
void InstallDistortionKernels(DistortionKernels& slots, KernelSet set);

}  // namespace H265Enc
