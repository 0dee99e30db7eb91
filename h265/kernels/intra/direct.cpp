// The intra kernels without a slot. They serve every processor, so they are plain C++ with constant block sizes.
#include <array>

#include "h265/kernels/intra/intra.h"
#include "h265/kernels/intra/plain_prediction.h"

namespace H265Enc {
namespace {

constexpr int kLuma = 1;  // components of a sample
constexpr int kChroma = 2;

// Averages the N samples above and the N to the left, separately for each component, and fills the
// block with the result. The means are returned so that IntraDc8u can hand its one to
// FilterDcBoundary.
template <int kSize, int kComponents>
std::array<uint8_t, kComponents> PredictDc(const uint8_t* refs, uint8_t* dst, int pitch) {
  const uint8_t* above = refs + kComponents;
  const uint8_t* left = above + 2 * kSize * kComponents;
  std::array<uint8_t, kComponents> dc;
  for (int c = 0; c < kComponents; ++c) {
    // Starting at N, half the divisor, rounds the mean to nearest. The largest total, 32 + 64 *
    // 255 = 16352, fits 16 bits.
    uint16_t sum = kSize;
    for (int i = 0; i < kSize; ++i) sum += above[i * kComponents + c] + left[i * kComponents + c];
    dc[c] = sum / (2 * kSize);
  }
  for (int y = 0; y < kSize; ++y) RepeatSample<kComponents>(dc.data(), dst + y * pitch, kSize);
  return dc;
}

// Runs after PredictDc, whose block it overwrites along the top row and the left column. Away from
// the corner, a sample mixes one part of its neighbour with three of `dc`.
template <int kSize>
void FilterDcBoundary(const uint8_t* refs, uint8_t* __restrict dst, int pitch, int dc) {
  const uint8_t* above = refs + 1;
  const uint8_t* left = above + 2 * kSize;
  for (int x = 0; x < kSize; ++x) dst[x] = (above[x] + 3 * dc + 2) >> 2;
  for (int y = 1; y < kSize; ++y) dst[y * pitch] = (left[y] + 3 * dc + 2) >> 2;
  // The corner touches both sides, so this replaces what the row loop stored there. With left 80,
  // above 100 and dc 60 it becomes (80 + 120 + 100 + 2) >> 2 = 75.
  dst[0] = (left[0] + 2 * dc + above[0] + 2) >> 2;
}

template <int kSize, int kComponents>
void PredictHorizontal(const uint8_t* refs, uint8_t* dst, int pitch) {
  const uint8_t* left = refs + (2 * kSize + 1) * kComponents;
  for (int y = 0; y < kSize; ++y) RepeatSample<kComponents>(left + y * kComponents, dst + y * pitch, kSize);
}

template <int kSize, int kComponents>
void PredictVertical(const uint8_t* refs, uint8_t* __restrict dst, int pitch) {
  for (int y = 0; y < kSize; ++y) std::memcpy(dst + y * pitch, refs + kComponents, kSize * kComponents);
}

}  // namespace

void IntraDc8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, bool edgeFilter) {
  WithIntraSize(size, [&]<int kSize> {
    const auto [dc] = PredictDc<kSize, kLuma>(refs.samples, dst, pitch);
    if (edgeFilter && kSize <= kMaxEdgeFilteredSize) FilterDcBoundary<kSize>(refs.samples, dst, pitch, dc);
  });
}

void IntraHor8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, int bitDepth, bool edgeFilter) {
  WithIntraSize(size, [&]<int kSize> {
    PredictHorizontal<kSize, kLuma>(refs.samples, dst, pitch);
    if (edgeFilter && kSize <= kMaxEdgeFilteredSize) {
      // The block is not transposed here, so a step of 1 walks the top row. With left[0] 100,
      // above[i] 90 and a corner of 97 the sample becomes 100 + (-7 >> 1) = 96.
      FilterBoundary(kIntraHorizontal, refs.samples, dst, 1, kSize, bitDepth);
    }
  });
}

void IntraVer8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size, int bitDepth, bool edgeFilter) {
  WithIntraSize(size, [&]<int kSize> {
    PredictVertical<kSize, kLuma>(refs.samples, dst, pitch);
    if (edgeFilter && kSize <= kMaxEdgeFilteredSize) {
      // A step of `pitch` walks the left column, which follows the change of the left references
      // against the corner.
      FilterBoundary(kIntraVertical, refs.samples, dst, pitch, kSize, bitDepth);
    }
  });
}

void IntraPlanarUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictPlanar<kChroma>(refs.samples, dst, pitch, kSize); });
}

void IntraDcUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictDc<kSize, kChroma>(refs.samples, dst, pitch); });
}

void IntraHorUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictHorizontal<kSize, kChroma>(refs.samples, dst, pitch); });
}

void IntraVerUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictVertical<kSize, kChroma>(refs.samples, dst, pitch); });
}

// Modes 2 to 17 pass through a temporary block in PredictAngle, which transposes whole pairs so
// that U and V stay together.
void IntraAngleUV8u(const IntraRefSamplesUV& refs, uint8_t* dst, int pitch, int size, int mode) {
  WithIntraSize(size, [&]<int kSize> { PredictAngle<kChroma>(mode, refs.samples, dst, pitch, kSize); });
}

}  // namespace H265Enc
