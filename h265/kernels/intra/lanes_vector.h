// The small steps that the vector forms of the intra kernels share: constant vectors, rounding, packing and storing.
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

// `MulRound16` takes its factor with this many bits after the point.
constexpr int kMulRoundBits = 15;

ZVX_INLINE __m128i RoundShift16(__m128i v, int count) {
  return MulRound16(v, Splat16<__m128i>(1 << (kMulRoundBits - count)));
}

// The 16-bit lanes of `first`, then those of `second`, as bytes.
template <typename V>
ZVX_INLINE V PackInOrder(V first, V second) {
  const V packed = PackUnsigned16(first, second);
  ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));)
  return packed;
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
