// What the forms of `AnalyzeGradient8u` share: the constants of the angle, the scalar analysis of a block and the walk
// over the picture.
#pragma once

#include <cstdint>

#include "primitives/plane_view.h"

namespace H265Enc::Gradient {

// The bins' borders depend on these very values, pi's five decimals included.
inline constexpr float kPi = 3.14159f;
inline constexpr float kHalfPi = 1.570795f;
inline constexpr float kThreeHalvesPi = 4.712385f;
inline constexpr float kTwoPi = 6.28318f;
inline constexpr float kFirstBinAngle = 2.3561926f;
inline constexpr float kArctanFactor = 0.28f;  // atan(z) is taken as z / (1 + 0.28 z^2)
inline constexpr float kEpsilon = 1e-5f;
inline constexpr double kBinsPerRadian = 10.504226;
inline constexpr float kFirstBin = 2.0f;

inline constexpr int kBlockSize = 4;

using Plane = PlaneView<const uint8_t>;

// Writes the histogram of the 4x4 block whose first sample is (x, y).
using BlockAnalysis = void(const Plane& plane, int x, int y, uint16_t* histogram);

// Sums two neighbouring 4x4 histograms and the two below them, with saturation.
using HistogramMerge = void(const uint16_t* top, const uint16_t* bottom, uint16_t* merged);

// The generic steps. They take any block: the picture's edge repeats its outermost samples.
BlockAnalysis AnalyzeBlock;
HistogramMerge MergeHistograms;

// Writes all histograms. `analyzeInner` gets the blocks that have a whole block on every side.
void AnalyzePlane(const Plane& plane, BlockAnalysis* analyzeInner, HistogramMerge* merge, uint16_t* histograms4x4,
                  uint16_t* histograms8x8);

}  // namespace H265Enc::Gradient
