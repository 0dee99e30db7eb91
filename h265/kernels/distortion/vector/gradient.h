// The vector body of `AnalyzeGradient8u`, for the SSE4 and AVX2 levels. Each 128-bit half holds a row of a 4x4 block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "h265/kernels/distortion/distortion.h"
#include "h265/kernels/distortion/gradient.h"
#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

using namespace Gradient;

using Lanes = Vector<kWidestBytes>;
using Ints [[gnu::vector_size(sizeof(Lanes))]] = int32_t;
using Floats [[gnu::vector_size(sizeof(Lanes))]] = float;

constexpr int kRowsPerVector = sizeof(Lanes) / 16;

// Each 32-bit lane gets a sample between its left and right neighbours, and a zero.
ZVX_INLINE Lanes LoadTriples(const uint8_t* row, [[maybe_unused]] ptrdiff_t pitch) {
  const __m128i triples = _mm_setr_epi8(0, 1, 2, -1, 1, 2, 3, -1, 2, 3, 4, -1, 3, 4, 5, -1);
#ifdef __AVX2__
  const Lanes samples = JoinHalves(Load<8>(row - 1), Load<8>(row + pitch - 1));
#else
  const Lanes samples = Load<8>(row - 1);
#endif
  return Shuffle8(samples, EachHalf<Lanes>(triples));
}

// Each lane's weighted sum is left spread over its two words.
ZVX_INLINE Lanes Weigh(Lanes triples, uint8_t left, uint8_t middle, uint8_t right) {
  return MulAddU8(triples, Splat32<Lanes>(left | middle << 8 | right << 16));
}

ZVX_INLINE Ints AddWords(Lanes v) { return reinterpret_cast<Ints>(MulAdd16(v, Splat16<Lanes>(1))); }

// Fused where the level has it; both ways give the same bin for every gradient.
ZVX_INLINE Floats MulAdd(Floats a, float factor, Floats b) {
#ifdef __FMA__
  return _mm256_fmadd_ps(a, _mm256_set1_ps(factor), b);
#else
  return a * factor + b;
#endif
}

ZVX_INLINE Floats Splat(float value) { return Floats{} + value; }

// A flat sample gets a valid bin too, to which it adds nothing.
ZVX_INLINE Ints BinsOf(Ints horizontal, Ints vertical) {
  const Floats h = __builtin_convertvector(horizontal, Floats), v = __builtin_convertvector(vertical, Floats);
  const Floats hh = h * h, vv = v * v;
  const Floats arctan = h * v / (MulAdd(hh < vv ? hh : vv, kArctanFactor, hh > vv ? hh : vv) + kEpsilon);
  const Floats ifHorizontal = h > 0 ? kHalfPi - arctan + kPi : kThreeHalvesPi - arctan;
  const Floats ifVertical = ((v < 0) | (h >= 0)) ? arctan + kPi : arctan + kTwoPi - kPi;
  const Floats angle = hh > vv ? ifHorizontal : ifVertical;
  return __builtin_convertvector(MulAdd(angle - kFirstBinAngle, kBinsPerRadian, Splat(kFirstBin)), Ints);
}

inline void AnalyzeInnerBlock(const Plane& plane, int x, int y, uint16_t* histogram) {
  const ptrdiff_t pitch = plane.pitch;
  int32_t bins[kBlockSize * kBlockSize], magnitudes[kBlockSize * kBlockSize];
  for (int row = 0; row < kBlockSize; row += kRowsPerVector) {
    const uint8_t* const samples = plane.Row(y + row) + x;
    const Lanes above = LoadTriples(samples - pitch, pitch), below = LoadTriples(samples + pitch, pitch);
    const Lanes outerRows = Add16(Weigh(above, 1, 0, -1), Weigh(below, 1, 0, -1));
    const Ints h = AddWords(Add16(outerRows, Weigh(LoadTriples(samples, pitch), 2, 0, -2)));
    const Ints v = AddWords(Sub16(Weigh(below, 1, 2, 1), Weigh(above, 1, 2, 1)));
    const Ints magnitude = (h < 0 ? -h : h) + (v < 0 ? -v : v);
    Store<sizeof(Lanes)>(bins + row * kBlockSize, reinterpret_cast<Lanes>(BinsOf(h, v)));
    Store<sizeof(Lanes)>(magnitudes + row * kBlockSize, reinterpret_cast<Lanes>(magnitude));
  }
  for (int bin = 0; bin < kGradientBins; ++bin) histogram[bin] = 0;
  for (int i = 0; i < kBlockSize * kBlockSize; ++i) histogram[bins[i]] += magnitudes[i];
}

inline void MergeSaturating(const uint16_t* top, const uint16_t* bottom, uint16_t* merged) {
  const auto addPair = [](const uint16_t* left) {
    return AddSaturatedU16(Load<16>(left), Load<16>(left + kGradientBins));
  };
  for (int bin = 0; bin < kGradientBins; bin += 8) {
    Store<16>(merged + bin, AddSaturatedU16(addPair(top + bin), addPair(bottom + bin)));
  }
}

inline void AnalyzeGradient(const uint8_t* plane, uint16_t* histograms4x4, uint16_t* histograms8x8, int width,
                            int height, int pitch) {
  AnalyzePlane({plane, pitch, width, height}, AnalyzeInnerBlock, MergeSaturating, histograms4x4, histograms8x8);
}

}  // namespace
}  // namespace H265Enc::Simd
