// The vector forms of forward quantisation, sixteen coefficients at a time.
#pragma once

#include "h265/kernels/transform/forms.h"
#include "h265/kernels/transform/vector/lanes.h"

namespace H265Enc {
namespace {

struct Quantised {
  Wide scaled;
  Wide magnitudes;
  Vec levels;
};

ZVX_INLINE Quantised Quantise(Vec coeffs, int scale, int offset, int shift) {
  // The magnitude of -32,768 is right when it is read as unsigned.
  const Vec absolute = Abs16(coeffs);
  const Wide scaled = Interleave16(MulLow16(absolute, Repeat16(scale)), MulHighU16(absolute, Repeat16(scale)));
  const Wide magnitudes = (scaled + Repeat32(offset)) >> shift;
  return {scaled, magnitudes, ApplySign16(PackSigned32(magnitudes), coeffs)};
}

// Every transform unit fills whole vectors; what any other count leaves over goes to the generic form.

ZVX_INLINE int QuantiseBlock(const int16_t* coeffs, int16_t* levels, int count, int scale, int offset, int shift) {
  int i = 0;
  for (; i + kVecWords <= count; i += kVecWords)
    Store(levels + i, Quantise(Load(coeffs + i), scale, offset, shift).levels);
  if (i < count) [[unlikely]]
    return i + QuantFwd_px(coeffs + i, levels + i, count - i, scale, offset, shift);
  return i;
}

ZVX_INLINE int QuantiseBlockWithRemainders(const int16_t* coeffs, int16_t* levels, int32_t* remainders, int count,
                                           int scale, int offset, int shift) {
  Vec sums{};
  int i = 0;
  for (; i + kVecWords <= count; i += kVecWords) {
    const Quantised q = Quantise(Load(coeffs + i), scale, offset, shift);
    const Wide rest = (q.scaled - (q.magnitudes << shift)) >> (shift - kRemainderBits);
    Store(levels + i, q.levels);
    Store(remainders + i, Join(Low(rest.first), Low(rest.second)));
    Store(remainders + i + kLaneWords, Join(High(rest.first), High(rest.second)));
    sums = sums + (q.magnitudes.first + q.magnitudes.second);
  }
  const int sum = Simd::Sum32(Simd::Add32(Low(sums), High(sums)));
  if (i < count) [[unlikely]]
    return sum + QuantFwdDelta_px(coeffs + i, levels + i, remainders + i, count - i, scale, offset, shift);
  return sum;
}

}  // namespace
}  // namespace H265Enc
