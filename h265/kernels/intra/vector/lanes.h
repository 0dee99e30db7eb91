// The small steps that the vector forms of the intra kernels share: constant vectors, weighing and storing.
#pragma once

#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

struct alignas(16) ByteVector {
  uint8_t bytes[16];
};

template <typename Rule>
constexpr ByteVector BytesOf(Rule rule) {
  ByteVector vector{};
  for (int i = 0; i < 16; ++i) vector.bytes[i] = static_cast<uint8_t>(rule(i));
  return vector;
}

// The shuffle index that yields zero.
inline constexpr int kZeroByte = 0x80;

ZVX_INLINE __m128i Constant(const ByteVector& vector) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(&vector));
}

// 0, 1, 2, ... in 16-bit lanes.
template <typename V>
ZVX_INLINE V LaneNumbers16() {
  static constexpr int16_t kNumbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return Load<sizeof(V)>(kNumbers);
}

// The weighted sums of the eight pairs that `pairs` picks from the bytes of `samples`.
ZVX_INLINE __m128i WeighPairs(__m128i samples, const ByteVector& pairs, const ByteVector& weights) {
  return MulAddU8(Shuffle8(samples, Constant(pairs)), Constant(weights));
}

// The bytes of `rows` as rows of `kWidth` bytes.
template <int kWidth, typename V>
ZVX_INLINE void StoreRows(uint8_t* dst, ptrdiff_t pitch, V rows) {
  // One store, which a load of the whole packed block can be forwarded from.
  if (kWidth == sizeof(V) || pitch == kWidth) return Store<sizeof(V)>(dst, rows);

  if constexpr (sizeof(V) == 32) {
    Store<16>(dst, LowHalf(rows));
    Store<16>(dst + pitch, HighHalf(rows));
  } else if constexpr (kWidth == 8) {
    Store<8>(dst, rows);
    Store<8>(dst + pitch, InterleaveHigh64(rows, rows));
  } else {
    Store<4>(dst, rows);
    Store<4>(dst + pitch, _mm_shuffle_epi32(rows, 1));
    Store<4>(dst + 2 * pitch, _mm_shuffle_epi32(rows, 2));
    Store<4>(dst + 3 * pitch, _mm_shuffle_epi32(rows, 3));
  }
}

}  // namespace
}  // namespace H265Enc::Simd
