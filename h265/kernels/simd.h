// Vector helpers that the kernel families share. Files that are compiled for an instruction level include this header,
// and each gets what its level allows; so do the plain files of the CTU coder, through `block_ops.h`, with SSE2, which
// every target has. The unnamed namespace keeps one level's copies from another's callers.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define ZVX_INLINE [[gnu::always_inline]] inline
#define ZVX_UNROLL _Pragma("GCC unroll 64")

namespace H265Enc::Simd {
namespace {

// The size in bytes of the level's widest integer vector.
#ifdef __AVX2__
constexpr int kWidestBytes = 32;
#define ZVX_IF_AVX2(...) __VA_ARGS__
#else
constexpr int kWidestBytes = 16;
#define ZVX_IF_AVX2(...)
#endif

// ---- Reins on the optimiser. They emit nothing.

// Has `v` computed here. In unrolled code GCC otherwise regroups sums, puts them off and spills their terms.
template <typename V>
ZVX_INLINE V Settled(V v) {
  asm("" : "+x"(v));
  return v;
}

// Moves `row` down. In unrolled code GCC otherwise keeps an offset for every row, and runs out of registers.
template <typename T>
ZVX_INLINE void AdvanceRows(T*& row, ptrdiff_t pitch, int rows) {
  row += rows * pitch;
  if (!__builtin_constant_p(pitch)) asm("" : "+r"(row));
}

// ---- Memory. Nothing needs alignment, and exactly the named bytes are touched.

// `kBytes` bytes at the bottom of the narrowest vector that holds them, zeros above.
template <int kBytes>
ZVX_INLINE auto Load(const void* from) {
  if constexpr (kBytes == 2) return _mm_loadu_si16(from);
  if constexpr (kBytes == 4) return _mm_loadu_si32(from);
  if constexpr (kBytes == 8) return _mm_loadu_si64(from);
  if constexpr (kBytes == 16) return _mm_loadu_si128(static_cast<const __m128i_u*>(from));
  ZVX_IF_AVX2(if constexpr (kBytes == 32) return _mm256_loadu_si256(static_cast<const __m256i_u*>(from));)
}

// The integer vector of 16 or 32 bytes.
template <int kBytes>
using Vector = decltype(Load<kBytes>(nullptr));

// The lowest `kBytes` bytes of `v`.
template <int kBytes>
ZVX_INLINE void Store(void* to, __m128i v) {
  static_assert(kBytes == 2 || kBytes == 4 || kBytes == 8 || kBytes == 16);
  if constexpr (kBytes == 2) _mm_storeu_si16(to, v);
  if constexpr (kBytes == 4) _mm_storeu_si32(to, v);
  if constexpr (kBytes == 8) _mm_storeu_si64(to, v);
  if constexpr (kBytes == 16) _mm_storeu_si128(static_cast<__m128i_u*>(to), v);
}

#ifdef __AVX2__
template <int kBytes>
ZVX_INLINE void Store(void* to, __m256i v) {
  static_assert(kBytes == 32);
  _mm256_storeu_si256(static_cast<__m256i_u*>(to), v);
}

ZVX_INLINE __m128i LowHalf(__m256i v) { return _mm256_castsi256_si128(v); }
ZVX_INLINE __m128i HighHalf(__m256i v) { return _mm256_extracti128_si256(v, 1); }
ZVX_INLINE __m256i JoinHalves(__m128i low, __m128i high) { return _mm256_set_m128i(high, low); }
#endif

// `kBytes` bytes (4, 8 or 16) from each of two places, side by side.
template <int kBytes>
ZVX_INLINE auto LoadPair(const void* first, const void* second) {
  if constexpr (kBytes == 4) return _mm_unpacklo_epi32(Load<4>(first), Load<4>(second));
  if constexpr (kBytes == 8) {
    // The integer interleave would become an insertion, which costs more than this load.
    return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(Load<8>(first)), static_cast<const __m64*>(second)));
  }
  ZVX_IF_AVX2(if constexpr (kBytes == 16) return JoinHalves(Load<16>(first), Load<16>(second));)
}

// Four rows of four bytes.
ZVX_INLINE __m128i Load4x4(const uint8_t* from, ptrdiff_t pitch) {
  return _mm_unpacklo_epi64(LoadPair<4>(from, from + pitch), LoadPair<4>(from + 2 * pitch, from + 3 * pitch));
}

// ---- Constants, as in `Splat16<V>(1)`. `V{}` is zero.

// `v` in every 128-bit half.
template <typename V>
ZVX_INLINE V EachHalf(__m128i v) {
  if constexpr (sizeof(V) == 16) return v;
  ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_broadcastsi128_si256(v);)
}

#define ZVX_SIMD_SPLAT(Name, Lane, suffix)                                          \
  template <typename V>                                                             \
  ZVX_INLINE V Name(Lane value) {                                                   \
    if constexpr (sizeof(V) == 16) return _mm_set1_##suffix(value);                 \
    ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_set1_##suffix(value);) \
  }

ZVX_SIMD_SPLAT(Splat8, char, epi8)
ZVX_SIMD_SPLAT(Splat16, int16_t, epi16)
ZVX_SIMD_SPLAT(Splat32, int32_t, epi32)
ZVX_SIMD_SPLAT(Splat64, int64_t, epi64x)

// ---- One name for the 128-bit and the 256-bit form of an instruction. The number is the width of the input lanes.
// Interleaving, packing and shuffling stay inside each 128-bit half.

#define ZVX_SIMD_UNARY(Name, op)                             \
  ZVX_INLINE __m128i Name(__m128i a) { return _mm_##op(a); } \
  ZVX_IF_AVX2(ZVX_INLINE __m256i Name(__m256i a) { return _mm256_##op(a); })

#define ZVX_SIMD_BINARY(Name, op)                                          \
  ZVX_INLINE __m128i Name(__m128i a, __m128i b) { return _mm_##op(a, b); } \
  ZVX_IF_AVX2(ZVX_INLINE __m256i Name(__m256i a, __m256i b) { return _mm256_##op(a, b); })

#define ZVX_SIMD_SHIFT(Name, op)                                               \
  ZVX_INLINE __m128i Name(__m128i a, int count) { return _mm_##op(a, count); } \
  ZVX_IF_AVX2(ZVX_INLINE __m256i Name(__m256i a, int count) { return _mm256_##op(a, count); })

ZVX_SIMD_BINARY(Add16, add_epi16)
ZVX_SIMD_BINARY(Add32, add_epi32)
ZVX_SIMD_BINARY(Sub16, sub_epi16)
ZVX_SIMD_BINARY(Sub32, sub_epi32)
ZVX_SIMD_BINARY(AddSaturated16, adds_epi16)
ZVX_SIMD_BINARY(AddSaturatedU16, adds_epu16)
ZVX_SIMD_BINARY(SubSaturatedU8, subs_epu8)
ZVX_SIMD_BINARY(Min16, min_epi16)
ZVX_SIMD_BINARY(Max16, max_epi16)
ZVX_SIMD_BINARY(MulLow16, mullo_epi16)
ZVX_SIMD_BINARY(MulHighU16, mulhi_epu16)
ZVX_SIMD_BINARY(MulAdd16, madd_epi16)
ZVX_SIMD_BINARY(SadU8, sad_epu8)
ZVX_SIMD_BINARY(AverageU8, avg_epu8)
ZVX_SIMD_BINARY(InterleaveLow8, unpacklo_epi8)
ZVX_SIMD_BINARY(InterleaveHigh8, unpackhi_epi8)
ZVX_SIMD_BINARY(InterleaveLow16, unpacklo_epi16)
ZVX_SIMD_BINARY(InterleaveHigh16, unpackhi_epi16)
ZVX_SIMD_BINARY(InterleaveLow32, unpacklo_epi32)
ZVX_SIMD_BINARY(InterleaveHigh32, unpackhi_epi32)
ZVX_SIMD_BINARY(InterleaveLow64, unpacklo_epi64)
ZVX_SIMD_BINARY(InterleaveHigh64, unpackhi_epi64)
ZVX_SIMD_BINARY(PackUnsigned16, packus_epi16)
ZVX_SIMD_BINARY(PackSigned32, packs_epi32)
ZVX_SIMD_SHIFT(ShiftLeft16, slli_epi16)
ZVX_SIMD_SHIFT(ShiftLeft32, slli_epi32)
ZVX_SIMD_SHIFT(ShiftRight16, srai_epi16)
ZVX_SIMD_SHIFT(ShiftRight32, srai_epi32)
ZVX_SIMD_SHIFT(ShiftRightU16, srli_epi16)

#ifdef __SSSE3__
ZVX_SIMD_UNARY(Abs16, abs_epi16)
ZVX_SIMD_BINARY(ApplySign16, sign_epi16)
ZVX_SIMD_BINARY(MulAddU8, maddubs_epi16)
ZVX_SIMD_BINARY(MulRound16, mulhrs_epi16)
ZVX_SIMD_BINARY(Shuffle8, shuffle_epi8)
#endif

// 32-bit lane i of each half takes the half's lane named by argument i.
template <int k0, int k1, int k2, int k3, typename V>
ZVX_INLINE V Shuffle32(V v) {
  if constexpr (sizeof(V) == 16) return _mm_shuffle_epi32(v, _MM_SHUFFLE(k3, k2, k1, k0));
  ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_shuffle_epi32(v, _MM_SHUFFLE(k3, k2, k1, k0));)
}

// ---- Between bytes and 16-bit lanes.

// `kCount` bytes, each in a 16-bit lane.
template <int kCount>
ZVX_INLINE auto LoadWidened(const uint8_t* from) {
  ZVX_IF_AVX2(if constexpr (kCount == 16) return _mm256_cvtepu8_epi16(Load<kCount>(from));)
#ifdef __SSE4_1__
  if constexpr (kCount <= 8) return _mm_cvtepu8_epi16(Load<kCount>(from));
#else
  if constexpr (kCount <= 8) return InterleaveLow8(Load<kCount>(from), __m128i{});
#endif
}

// The 16-bit lanes of `first`, then those of `second`, as bytes.
template <typename V>
ZVX_INLINE V PackInOrder(V first, V second) {
  const V packed = PackUnsigned16(first, second);
  ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));)
  return packed;
}

// Clips 16-bit lanes to the range from 0 to `maximum`.
template <typename V>
ZVX_INLINE V Clip16(V v, int maximum) {
  return Min16(Max16(v, V{}), Splat16<V>(static_cast<int16_t>(maximum)));
}

#ifdef __SSSE3__
// `MulRound16` takes its factor with this many bits after the point.
constexpr int kMulRoundBits = 15;

// (v + half) >> count in 16-bit lanes; the addition cannot overflow.
template <typename V>
ZVX_INLINE V RoundShift16(V v, int count) {
  return MulRound16(v, Splat16<V>(static_cast<int16_t>(1 << (kMulRoundBits - count))));
}

// The indices with which `Shuffle8` picks the 16-bit lanes that `lanes` numbers.
ZVX_INLINE __m128i ByteIndicesOf(__m128i lanes) {
  return Add16(MulLow16(lanes, Splat16<__m128i>(0x0202)), Splat16<__m128i>(0x0100));
}
#endif

// ---- Horizontal sums.

// The 128-bit halves of a vector of 32-bit lanes, added.
ZVX_INLINE __m128i FoldHalves32(__m128i v) { return v; }
#ifdef __AVX2__
ZVX_INLINE __m128i FoldHalves32(__m256i v) { return Add32(LowHalf(v), HighHalf(v)); }
#endif

// The sum of the even 32-bit lanes, which is where `SadU8` leaves its results.
template <typename V>
ZVX_INLINE int SumEven32(V v) {
  const __m128i folded = FoldHalves32(v);
  return _mm_cvtsi128_si32(Add32(folded, _mm_shuffle_epi32(folded, _MM_SHUFFLE(3, 2, 3, 2))));
}

template <typename V>
ZVX_INLINE int Sum32(V v) {
  const __m128i folded = FoldHalves32(v);
  return SumEven32(Add32(folded, _mm_shuffle_epi32(folded, _MM_SHUFFLE(3, 3, 1, 1))));
}

// ---- Transposition, in place and inside each 128-bit half.

template <typename V>
ZVX_INLINE void Transpose4x4x32(V& row0, V& row1, V& row2, V& row3) {
  const V left01 = InterleaveLow32(row0, row1), right01 = InterleaveHigh32(row0, row1);
  const V left23 = InterleaveLow32(row2, row3), right23 = InterleaveHigh32(row2, row3);
  row0 = InterleaveLow64(left01, left23);
  row1 = InterleaveHigh64(left01, left23);
  row2 = InterleaveLow64(right01, right23);
  row3 = InterleaveHigh64(right01, right23);
}

}  // namespace
}  // namespace H265Enc::Simd
