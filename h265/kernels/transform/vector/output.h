// Where the inverse transforms put their residuals. Each output takes a whole 4 x 4 block, or two rows with one in each
// lane.
#pragma once

#include <cstddef>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/transform/vector/lanes.h"

namespace H265Enc {
namespace {

ZVX_INLINE void StoreHalves(void* low, void* high, __m128i lane) {
  Simd::Store<8>(low, lane);
  _mm_storeh_pi(static_cast<__m64*>(high), _mm_castsi128_ps(lane));
}

// Stores the residual as it is, or with `kAdd` adds it to a prediction of 9 or 10 bits.
template <bool kAdd>
struct WordOutput {
  ZVX_INLINE void Block4x4(Vec residual) const {
    if constexpr (kAdd) {
      residual = Reconstruct(Join(Simd::LoadPair<8>(Row(0), Row(1)), Simd::LoadPair<8>(Row(2), Row(3))), residual);
    }
    StoreHalves(Row(0), Row(1), Low(residual));
    StoreHalves(Row(2), Row(3), High(residual));
  }

  template <int kStrips>
  ZVX_INLINE void Rows(int lowY, int highY, const Vec (&residual)[kStrips]) const {
    ZVX_UNROLL
    for (int i = 0; i < kStrips; ++i) {
      int16_t* const low = Row(lowY) + i * kLaneWords;
      int16_t* const high = Row(highY) + i * kLaneWords;
      StoreLanes(low, high, kAdd ? Reconstruct(LoadLanes(low, high), residual[i]) : residual[i]);
    }
  }

  ZVX_INLINE int16_t* Row(int y) const { return dst + y * pitch; }

  ZVX_INLINE Vec Reconstruct(Vec prediction, Vec residual) const {
    return Min16(Max16(AddSaturated16(prediction, residual), Vec{}), Repeat16(MaxSample(bitDepth)));
  }

  int16_t* dst;
  ptrdiff_t pitch;
  int bitDepth;
};

// Adds the residual to an 8-bit prediction. At that depth it stays within +-14,896, so the sums cannot wrap.
struct ByteOutput {
  ZVX_INLINE void Block4x4(Vec residual) const {
    const auto twoRows = [this](int y) { return Simd::LoadPair<4>(Row(y), Row(y + 1)); };
    const auto samples = reinterpret_cast<__v4si>(ReconstructHalves(Join(twoRows(0), twoRows(2)), residual));
    ZVX_UNROLL
    for (int y = 0; y < 4; ++y) Simd::Store<4>(Row(y), _mm_cvtsi32_si128(samples[y]));
  }

  ZVX_INLINE void Rows(int lowY, int highY, const Vec (&residual)[1]) const {
    const Vec prediction = Join(Simd::Load<8>(Row(lowY)), Simd::Load<8>(Row(highY)));
    StoreHalves(Row(lowY), Row(highY), ReconstructHalves(prediction, residual[0]));
  }

  template <int kStrips>
  ZVX_INLINE void Rows(int lowY, int highY, const Vec (&residual)[kStrips]) const {
    ZVX_UNROLL
    for (int i = 0; i < kStrips; i += 2) {
      uint8_t* const low = Row(lowY) + i * kLaneWords;
      uint8_t* const high = Row(highY) + i * kLaneWords;
      const Vec prediction = LoadLanes(low, high);
      StoreLanes(low, high,
                 PackUnsigned16(Add16(InterleaveLow8(prediction, Vec{}), residual[i]),
                                Add16(InterleaveHigh8(prediction, Vec{}), residual[i + 1])));
    }
  }

  ZVX_INLINE uint8_t* Row(int y) const { return dst + y * pitch; }

  // From the first eight bytes of each lane of `prediction`.
  ZVX_INLINE static __m128i ReconstructHalves(Vec prediction, Vec residual) {
    const Vec sums = Add16(InterleaveLow8(prediction, Vec{}), residual);
    return Simd::PackUnsigned16(Low(sums), High(sums));
  }

  uint8_t* dst;
  ptrdiff_t pitch;
  static constexpr int bitDepth = 8;
};

}  // namespace
}  // namespace H265Enc
