// Angular prediction of one mode in 128-bit vectors, for SSSE3 and above. Every sample is one multiply-add of a pair of
// neighbouring references with a pair of weights, and one rounding multiplication.
#pragma once

#include "h265/kernels/intra/block_size.h"
#include "h265/kernels/intra/intra.h"
#include "h265/kernels/intra/vector/angle_tables.h"

namespace H265Enc::Simd {
namespace {

ZVX_INLINE __m128i Blend(__m128i pairs, __m128i weights) { return RoundShift16(MulAddU8(pairs, weights), kAngleBits); }

// The 2N bytes of a main reference, for N of 8 or more. For a negative angle they hold the projected samples and the
// corner, then N samples of the main side; otherwise the 2N samples of that side.
template <int kSize>
ZVX_INLINE void LoadMainReference(int mode, const uint8_t* refs, __m128i (&line)[kSize / 8]) {
  const uint8_t* main = refs + MainStart(mode, kSize);
  if (kIntraPredAngle[mode] >= 0) {
    ZVX_UNROLL
    for (int i = 0; i < kSize / 8; ++i) line[i] = Load<16>(main + 16 * i);
    return;
  }

  constexpr int kVectors = ProjectionMasks<kSize>::kVectors;
  const uint8_t* side = refs + SideStart(mode, kSize);
  const int row = (mode < kIntraDiagonal ? mode : MirrorMode(mode)) - kFirstNegativeMode;
  ZVX_UNROLL
  for (int i = 0; i < kVectors; ++i) {
    const auto& masks = kIntraAngleProjMasks<kSize>[row].masks[i];
    line[i] = Shuffle8(Load<16>(side), Constant(masks[0]));
    if constexpr (kVectors == 2) line[i] |= Shuffle8(Load<16>(side + 16), Constant(masks[1]));
    if constexpr (kSize == 8) {
      line[i] |= _mm_slli_si128(Load<8>(main), 8);
    } else {
      line[kVectors + i] = Load<16>(main + 16 * i);
    }
  }
  line[kVectors - 1] |= _mm_slli_si128(_mm_cvtsi32_si128(refs[0]), (kSize - 1) % 16);
}

// Where main[0] lies in that layout.
ZVX_INLINE constexpr int OriginOfMain(int angle, int size) { return angle < 0 ? size : 0; }

// The prepared main reference of one mode. `Pairs(s)` gives its bytes s, s + 1, s + 1, s + 2, ... s + 8.
template <int kSize>
class IntraAngleMainRef {
 public:
  ZVX_INLINE void Prepare(int mode, const uint8_t* refs) {
    __m128i line[kVectors];
    LoadMainReference<kSize>(mode, refs, line);
    ZVX_UNROLL
    for (int i = 0; i < kVectors; ++i) {
      const __m128i next = i + 1 < kVectors ? _mm_alignr_epi8(line[i + 1], line[i], 1) : _mm_srli_si128(line[i], 1);
      Store<16>(pairs_ + 16 * i, InterleaveLow8(line[i], next));
      Store<16>(pairs_ + 16 * i + 8, InterleaveHigh8(line[i], next));
    }
    Store<16>(pairs_ + 2 * kSize, __m128i{});  // `PredictColumns` loads these and picks none
  }

  ZVX_INLINE __m128i Pairs(int start) const { return Load<16>(pairs_ + start); }

 private:
  static constexpr int kVectors = kSize / 8;

  alignas(16) uint16_t pairs_[2 * kSize + 8];
};

// At 8x8 the whole reference stays in a register.
template <>
class IntraAngleMainRef<8> {
 public:
  ZVX_INLINE void Prepare(int mode, const uint8_t* refs) { LoadMainReference<8>(mode, refs, line_); }
  ZVX_INLINE __m128i Pairs(int start) const { return Shuffle8(line_[0], Constant(kIntraAnglePairMasks[start])); }

 private:
  __m128i line_[1];
};

// Samples `x` to `x` + 7 of a line, in 16-bit lanes.
template <int kSize>
ZVX_INLINE __m128i LinePiece(const IntraAngleMainRef<kSize>& ref, int angle, int line, int x) {
  const auto [offset, fraction] = ShiftOfLine(angle, line);
  return Blend(ref.Pairs(OriginOfMain(angle, kSize) + offset + x), Constant(kIntraAngleWeightTable[fraction]));
}

// Writes lines `y` and `y` + 1 to their rows of a block.
template <int kSize>
ZVX_INLINE void PredictTwoLines(const IntraAngleMainRef<kSize>& ref, int angle, int y, uint8_t* dst, ptrdiff_t pitch) {
  if constexpr (kSize == 8) {
    StoreRows<8>(dst + y * pitch, pitch, PackUnsigned16(LinePiece(ref, angle, y, 0), LinePiece(ref, angle, y + 1, 0)));
  } else {
    ZVX_UNROLL
    for (int piece = 0; piece < kSize / 8; ++piece) {
      const int line = y + 16 * piece / kSize, x = 16 * piece % kSize;
      Store<16>(dst + line * pitch + x,
                PackUnsigned16(LinePiece(ref, angle, line, x), LinePiece(ref, angle, line, x + 8)));
    }
  }
}

// Eight neighbouring lines as the lanes of a vector. Their offsets differ by 7 at most, so one load and one shuffle
// fetch a sample of each, and the horizontal modes need no transposition.
struct ColumnTaps {
  ZVX_INLINE ColumnTaps(int angle, int firstLine) {
    const __m128i lines = Add16(LaneNumbers16<__m128i>(), Splat16<__m128i>(firstLine + 1));
    const __m128i positions = MulLow16(lines, Splat16<__m128i>(angle));
    lowestOffset = ShiftOfLine(angle, angle < 0 ? firstLine + 7 : firstLine).offset;
    const __m128i words = Sub16(ShiftRight16(positions, kAngleBits), Splat16<__m128i>(lowestOffset));
    pickWords = ByteIndicesOf(words);
    fractions = positions & Splat16<__m128i>(kAngleUnit - 1);
  }

  // The bytes (32 - fraction, fraction) in each lane.
  ZVX_INLINE __m128i Weights() const {
    return ShiftLeft16(fractions, 8) | Sub16(Splat16<__m128i>(kAngleUnit), fractions);
  }

  int lowestOffset;
  __m128i pickWords;  // the bytes (2w, 2w + 1): gives each lane its word of the eight from `lowestOffset` on
  __m128i fractions;
};

template <int kSize>
ZVX_INLINE __m128i ColumnPiece(const IntraAngleMainRef<kSize>& ref, const ColumnTaps& taps, int position) {
  return Blend(Shuffle8(ref.Pairs(taps.lowestOffset + position), taps.pickWords), taps.Weights());
}

// Writes line x to column x.
template <int kSize>
ZVX_INLINE void PredictColumns(const IntraAngleMainRef<kSize>& ref, int angle, uint8_t* dst, ptrdiff_t pitch) {
  const int origin = OriginOfMain(angle, kSize);
  if constexpr (kSize == 8) {
    const ColumnTaps taps(angle, 0);
    for (int y = 0; y < kSize; y += 2) {
      StoreRows<8>(dst + y * pitch, pitch,
                   PackUnsigned16(ColumnPiece(ref, taps, origin + y), ColumnPiece(ref, taps, origin + y + 1)));
    }
  } else {
    for (int x = 0; x < kSize; x += 16) {
      const ColumnTaps low(angle, x), high(angle, x + 8);
      for (int y = 0; y < kSize; ++y) {
        Store<16>(dst + y * pitch + x,
                  PackUnsigned16(ColumnPiece(ref, low, origin + y), ColumnPiece(ref, high, origin + y)));
      }
    }
  }
}

template <bool kStandardOrientation>
ZVX_INLINE __m128i Predict4x4(int mode, const uint8_t* refs) {
  const Taps4x4& taps = kIntraAngleTaps4x4<kStandardOrientation>[mode - kIntraFirstAngular];
  const __m128i window = Load<16>(refs + FirstRefOf4x4(mode));
  return PackUnsigned16(RoundShift16(WeighPairs(window, taps.pairs[0], taps.weights[0]), kAngleBits),
                        RoundShift16(WeighPairs(window, taps.pairs[1], taps.weights[1]), kAngleBits));
}

template <int kSize, bool kStandardOrientation>
void PredictMode(int mode, const uint8_t* refs, uint8_t* dst, ptrdiff_t pitch) {
  if constexpr (kSize == 4) {
    StoreRows<4>(dst, pitch, Predict4x4<kStandardOrientation>(mode, refs));
  } else {
    const int angle = kIntraPredAngle[mode];
    IntraAngleMainRef<kSize> ref;
    ref.Prepare(mode, refs);
    if (kStandardOrientation && IsHorizontalIntraMode(mode)) return PredictColumns(ref, angle, dst, pitch);
    for (int y = 0; y < kSize; y += 2) PredictTwoLines(ref, angle, y, dst, pitch);
  }
}

ZVX_INLINE void IntraAngle8u(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictMode<kSize, true>(mode, refs.samples, dst, pitch); });
}

ZVX_INLINE void IntraAngleNoTranspose8u(int mode, const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> { PredictMode<kSize, false>(mode, refs.samples, dst, pitch); });
}

}  // namespace
}  // namespace H265Enc::Simd
