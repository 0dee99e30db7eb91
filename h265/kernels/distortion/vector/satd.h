// The vector bodies of the SATD kernels, for the SSE4 and AVX2 levels.
//
// The order of a Hadamard transform's stages does not change the sum, so each runs where it is cheapest, and nothing is
// transposed. The stage on neighbouring columns is the multiply-add that also widens the samples. The vertical stages
// work between vectors. The stage on columns four apart takes one shuffle per vector. The stage on columns two apart
// comes last and is never computed, since |a + b| + |a - b| = 2 max(|a|, |b|).
#pragma once

#include <cstddef>
#include <cstdint>

#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

// Eight bytes of weights for `MulAddU8`: the sums, and the differences, of neighbouring samples.
constexpr int64_t kPairSums = 0x0101010101010101;
constexpr int64_t kPairDifferences = 0x01FF01FF01FF01FF;
constexpr int64_t kNegatedPairSums = -1;
constexpr int64_t kNegatedPairDifferences = static_cast<int64_t>(0xFF01FF01FF01FF01);

ZVX_INLINE __m128i SumsThenDifferences() { return _mm_set_epi64x(kPairDifferences, kPairSums); }

// The first horizontal stage of `a` minus `b`.
template <typename V>
ZVX_INLINE V WeighDifference(V a, V b, V weights) {
  return Settled(Sub16(MulAddU8(a, weights), MulAddU8(b, weights)));
}

template <typename V>
ZVX_INLINE void Butterfly(V& a, V& b) {
  const V sum = Settled(Add16(a, b));
  b = Settled(Sub16(a, b));
  a = sum;
}

template <int kCount, typename V>
ZVX_INLINE void HadamardBetweenVectors(V* v) {
  if constexpr (kCount > 1) {
    HadamardBetweenVectors<kCount / 2>(v);
    HadamardBetweenVectors<kCount / 2>(v + kCount / 2);
    ZVX_UNROLL
    for (int i = 0; i < kCount / 2; ++i) Butterfly(v[i], v[i + kCount / 2]);
  }
}

// Two 32-bit lanes of `a`, then two of `b`, in each half.
template <int kLanes>
ZVX_INLINE __m128i PickLanes(__m128i a, __m128i b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), kLanes));
}

// The even 16-bit lanes of `even` with the odd ones of `odd`.
ZVX_INLINE __m128i BlendWords(__m128i even, __m128i odd) { return _mm_blend_epi16(even, odd, 0xAA); }

#ifdef __AVX2__
template <int kLanes>
ZVX_INLINE __m256i PickLanes(__m256i a, __m256i b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), kLanes));
}

ZVX_INLINE __m256i BlendWords(__m256i even, __m256i odd) { return _mm256_blend_epi16(even, odd, 0xAA); }
#endif

// The stage between neighbouring 32-bit lanes of `a`, and of `b`.
template <typename V>
ZVX_INLINE void ButterflyOfLanes(V& a, V& b) {
  const V even = PickLanes<_MM_SHUFFLE(2, 0, 2, 0)>(a, b);
  b = PickLanes<_MM_SHUFFLE(3, 1, 3, 1)>(a, b);
  a = even;
  Butterfly(a, b);
}

// In each 32-bit lane, the larger magnitude of `a`'s two words, then that of `b`'s.
template <typename V>
ZVX_INLINE V LargerMagnitudes(V a, V b) {
  const V swapWords = EachHalf<V>(_mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  return Max16(Abs16(BlendWords(a, b)), Abs16(Shuffle8(BlendWords(b, a), swapWords)));
}

// Finishes tiles of `kColumns` columns whose rows have had the first stage, and gives partial sums in 32-bit lanes. Of
// two tiles side by side, the left one has the even lanes.
template <int kColumns, typename V, int kCount>
ZVX_INLINE V FinishTiles(V (&rows)[kCount]) {
  HadamardBetweenVectors<kCount>(rows);
  // At most four magnitudes of at most 32 x 255 meet in a signed 16-bit lane.
  static_assert(kCount <= 8);
  V sum{};
  ZVX_UNROLL
  for (int i = 0; i < kCount; i += 2) {
    if constexpr (kColumns == 8) ButterflyOfLanes(rows[i], rows[i + 1]);
    sum = Settled(Add16(sum, LargerMagnitudes(rows[i], rows[i + 1])));
  }
  return MulAdd16(sum, Splat16<V>(2));
}

// Eight bytes in every 64-bit lane. The load itself repeats them, so no shuffle is spent.
ZVX_INLINE Vector<kWidestBytes> Repeat8Bytes(const uint8_t* from) {
  int64_t bytes;
  __builtin_memcpy(&bytes, from, sizeof bytes);
  return Splat64<Vector<kWidestBytes>>(bytes);
}

#ifdef __AVX2__
ZVX_INLINE __m256i Repeat16Bytes(const uint8_t* from) { return EachHalf<__m256i>(Load<16>(from)); }
#endif

// Hands out the rows of two blocks' difference, two at a time, after the first stage.
struct RowPairs {
  const uint8_t* a;
  ptrdiff_t pitchA;
  const uint8_t* b;
  ptrdiff_t pitchB;

  // Row `y`, 0 or 1, as `load` spreads it over a vector.
  template <auto load, typename V>
  ZVX_INLINE V Row(int y, V weights) const {
    return WeighDifference(load(a + y * pitchA), load(b + y * pitchB), weights);
  }

  ZVX_INLINE void Advance() {
    AdvanceRows(a, pitchA, 2);
    AdvanceRows(b, pitchB, 2);
  }
};

// The partial sums of tiles of `kSize` rows, each row in a vector of its own.
template <int kSize, auto load, typename V>
ZVX_INLINE V SatdByRows(RowPairs pairs, V weights) {
  V rows[kSize];
  ZVX_UNROLL
  for (int y = 0; y < kSize; y += 2, pairs.Advance()) {
    rows[y] = pairs.Row<load>(0, weights);
    rows[y + 1] = pairs.Row<load>(1, weights);
  }
  return FinishTiles<kSize>(rows);
}

// The partial sums of an area eight columns wide and `kSize` rows high: one 8x8 tile, or two 4x4 tiles.
template <int kSize>
ZVX_INLINE auto SatdOfEightColumns(RowPairs pairs) {
#ifdef __AVX2__
  // The weights do a vertical stage as well: two rows' sum lands in the low half, their difference in the high one.
  const __m256i first = _mm256_setr_epi64x(kPairSums, kPairDifferences, kPairSums, kPairDifferences);
  const __m256i second = _mm256_setr_epi64x(kPairSums, kPairDifferences, kNegatedPairSums, kNegatedPairDifferences);
  __m256i rows[kSize / 2];
  ZVX_UNROLL
  for (int i = 0; i < kSize / 2; ++i, pairs.Advance()) {
    rows[i] = Add16(pairs.Row<Repeat8Bytes>(0, first), pairs.Row<Repeat8Bytes>(1, second));
  }
  return FinishTiles<kSize>(rows);
#else
  return SatdByRows<kSize, Repeat8Bytes>(pairs, SumsThenDifferences());
#endif
}

template <typename V>
ZVX_INLINE void StoreSumsOfPair(V partialSums, int out[2]) {
  const __m128i folded = FoldHalves32(partialSums);
  Store<8>(out, Add32(folded, InterleaveHigh64(folded, folded)));
}

// Four bytes of two rows, in both 64-bit lanes.
ZVX_INLINE __m128i RepeatTwoRows(const uint8_t* row, ptrdiff_t pitch) {
#ifdef __AVX2__
  // The compiler merges only the floating-point broadcast with its load.
  const auto repeat = [](const uint8_t* from) {
    float bytes;
    __builtin_memcpy(&bytes, from, sizeof bytes);
    return _mm_set1_ps(bytes);
  };
  return _mm_castps_si128(_mm_blend_ps(repeat(row), repeat(row + pitch), 0b1010));
#else
  return _mm_shuffle_epi32(LoadPair<4>(row, row + pitch), _MM_SHUFFLE(1, 0, 1, 0));
#endif
}

// The transform of four rows of four is that of two rows of eight.
ZVX_INLINE int Satd4x4(const uint8_t* a, ptrdiff_t pitchA, const uint8_t* b, ptrdiff_t pitchB) {
  __m128i rows[2];
  ZVX_UNROLL
  for (int i = 0; i < 2; ++i) {
    rows[i] = WeighDifference(RepeatTwoRows(a + 2 * i * pitchA, pitchA), RepeatTwoRows(b + 2 * i * pitchB, pitchB),
                              SumsThenDifferences());
  }
  return Sum32(FinishTiles<8>(rows));
}

ZVX_INLINE int Satd8x8(const uint8_t* a, ptrdiff_t pitchA, const uint8_t* b, ptrdiff_t pitchB) {
  return Sum32(SatdOfEightColumns<8>({a, pitchA, b, pitchB}));
}

ZVX_INLINE void Satd4x4Pair(const uint8_t* a, ptrdiff_t pitchA, const uint8_t* b, ptrdiff_t pitchB, int out[2]) {
  StoreSumsOfPair(SatdOfEightColumns<4>({a, pitchA, b, pitchB}), out);
}

ZVX_INLINE void Satd8x8Pair(const uint8_t* a, ptrdiff_t pitchA, const uint8_t* b, ptrdiff_t pitchB, int out[2]) {
#ifdef __AVX2__
  // Both tiles' pair sums in the low half, their pair differences in the high one.
  const __m256i weights = _mm256_setr_epi64x(kPairSums, kPairSums, kPairDifferences, kPairDifferences);
  StoreSumsOfPair(SatdByRows<8, Repeat16Bytes>({a, pitchA, b, pitchB}, weights), out);
#else
  out[0] = Satd8x8(a, pitchA, b, pitchB);
  out[1] = Satd8x8(a + 8, pitchA, b + 8, pitchB);
#endif
}

}  // namespace
}  // namespace H265Enc::Simd
