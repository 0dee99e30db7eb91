/*
 * Measures edge directions in an 8-bit plane as histograms of gradient angle, weighted by gradient
 * strength. AnalyzePlane first fills one histogram per whole 4x4 block, then merges them in fours
 * into 8x8 histograms, so the second pass needs the first complete. Border blocks take the scalar
 * path here, while the caller chooses the routine for inner ones.
 */
#include "h265/kernels/distortion/gradient.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "h265/kernels/distortion/distortion.h"

namespace H265Enc::Gradient {
namespace {

struct Sobel {
  int h;  // the left column minus the right one
  int v;  // the row below minus the row above
};

Sobel SobelAt(const Plane& plane, int x, int y) {
  const auto p = [&](int dx, int dy) -> int {
    const int row = std::clamp(y + dy, 0, plane.height - 1);
    return plane.Sample(std::clamp(x + dx, 0, plane.width - 1), row);
  };
  return {(p(-1, -1) + 2 * p(-1, 0) + p(-1, 1)) - (p(1, -1) + 2 * p(1, 0) + p(1, 1)),
          (p(-1, 1) + 2 * p(0, 1) + p(1, 1)) - (p(-1, -1) + 2 * p(0, -1) + p(1, -1))};
}

// The angle from 3pi/4 to 7pi/4. It is rounded to single precision before the half turn that brings it there.
float AngleOf(Sobel gradient) {
  const auto [h, v] = gradient;
  const double hh = h * h, vv = v * v;
  // Scaling the fraction by the larger square lets one formula serve both v / h and h / v. For h =
  // 4, v = 2 it gives 8 / (1.12 + 16) = 0.467, near atan(0.5) = 0.464.
  const double arctan = h * v / (kArctanFactor * std::min(hh, vv) + std::max(hh, vv) + kEpsilon);
  if (hh > vv) return h > 0 ? static_cast<float>(kHalfPi - arctan) + kPi : static_cast<float>(kThreeHalvesPi - arctan);
  if (v < 0) return static_cast<float>(kPi + arctan);
  return h >= 0 ? static_cast<float>(arctan) + kPi : static_cast<float>(kTwoPi + arctan) - kPi;
}

}  // namespace

void AnalyzeBlock(const Plane& plane, int x, int y, uint16_t* histogram) {
  std::fill_n(histogram, kGradientBins, 0);
  for (int row = y; row < y + kBlockSize; ++row) {
    for (int column = x; column < x + kBlockSize; ++column) {
      const Sobel gradient = SobelAt(plane, column, row);
      const int magnitude = std::abs(gradient.h) + std::abs(gradient.v);
      if (magnitude == 0) continue;
      // The cast truncates: h = 0, v = 4 has the angle pi, which gives 10.25 and so bin 10. A
      // magnitude is at most 6 * 255 = 1530, so sixteen samples reach 24480 at most and fit 16
      // bits.
      histogram[static_cast<int>((AngleOf(gradient) - kFirstBinAngle) * kBinsPerRadian + kFirstBin)] += magnitude;
    }
  }
}

void MergeHistograms(const uint16_t* top, const uint16_t* bottom, uint16_t* merged) {
  for (int bin = 0; bin < kGradientBins; ++bin) {
    // The right neighbour's histogram directly follows the left one in memory. Four bins can
    // exceed 16 bits, so the sum is taken in int and clamped afterwards.
    const int sum = top[bin] + top[kGradientBins + bin] + bottom[bin] + bottom[kGradientBins + bin];
    merged[bin] = static_cast<uint16_t>(std::min(sum, UINT16_MAX));
  }
}

void AnalyzePlane(const Plane& plane, BlockAnalysis* analyzeInner, HistogramMerge* merge, uint16_t* histograms4x4,
                  uint16_t* histograms8x8) {
  const int columns = plane.width / kBlockSize, rows = plane.height / kBlockSize;
  const auto histogram = [=](ptrdiff_t column, ptrdiff_t row) {
    return histograms4x4 + (row * columns + column) * kGradientBins;
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const bool inner = row > 0 && row < rows - 1 && column > 0 && column < columns - 1;
      (inner ? analyzeInner : AnalyzeBlock)(plane, column * kBlockSize, row * kBlockSize, histogram(column, row));
    }
  }
  // With an odd number of block rows or columns, the last one enters no 8x8 histogram.
  for (int row = 0; row + 1 < rows; row += 2) {
    for (int column = 0; column + 1 < columns; column += 2, histograms8x8 += kGradientBins) {
      merge(histogram(column, row), histogram(column, row + 1), histograms8x8);
    }
  }
}

}  // namespace H265Enc::Gradient
