// The vector forms of forward quantisation, sixteen coefficients at a time.
#pragma once

#include "h265/kernels/transform/forms.h"
#include "h265/kernels/transform/vector/lanes.h"

namespace H265Enc {
namespace {

// Turns coefficients into levels: each magnitude is multiplied by `scale`, rounded with `offset`,
// shifted right and given its sign back. `Quantise` does this for one vector and also returns the
// 32-bit steps on the way, from which the remainder form derives its extra results. Both block
// functions hand counts that are not a positive multiple of the group size to the generic code.
struct Quantised {
  Wide scaled;
  Wide magnitudes;
  Vec levels;
};

ZVX_INLINE Quantised Quantise(Vec coeffs, int scale, int offset, int shift) {
  // The magnitude of -32,768 is right when it is read as unsigned.
  const Vec absolute = Abs16(coeffs);
  // The low and high halves of the 16-bit products interleave into full 32-bit products: 300 *
  // 26,214 gives 65,416 and 119, and 119 * 65,536 + 65,416 = 7,864,200.
  const Wide scaled = Interleave16(MulLow16(absolute, Repeat16(scale)), MulHighU16(absolute, Repeat16(scale)));
  const Wide magnitudes = (scaled + Repeat32(offset)) >> shift;
  return {scaled, magnitudes, ApplySign16(PackSigned32(magnitudes), coeffs)};
}

// `FillsGroups` tests one constant and the loops step by the other; if they differed, a loop could
// run past `count`.
static_assert(kQuantGroup == kVecWords);

ZVX_INLINE bool FillsGroups(int count) { return count > 0 && count % kQuantGroup == 0; }

ZVX_INLINE int QuantiseBlock(const int16_t* coeffs, int16_t* levels, int count, int scale, int offset, int shift) {
  if (!FillsGroups(count)) return QuantFwdGeneric(coeffs, levels, count, scale, offset, shift);
  for (ptrdiff_t i = 0; i < count; i += kVecWords) {
    Store(levels + i, Quantise(Load(coeffs + i), scale, offset, shift).levels);
  }
  return count;
}

ZVX_INLINE int QuantiseBlockWithRemainders(const int16_t* coeffs, int16_t* levels, int32_t* remainders, int count,
                                           int scale, int offset, int shift) {
  if (!FillsGroups(count)) return QuantFwdDeltaGeneric(coeffs, levels, remainders, count, scale, offset, shift);
  Vec sums{};
  for (ptrdiff_t i = 0; i < count; i += kVecWords) {
    const Quantised q = Quantise(Load(coeffs + i), scale, offset, shift);
    // What rounding left over, in fractions of a level. It leaves out `offset`, so it is negative
    // after rounding up: 1.75 levels rounded to 2 leave -0.25. `shift` must be at least
    // `kRemainderBits`.
    const Wide rest = (q.scaled >> (shift - kRemainderBits)) - (q.magnitudes << kRemainderBits);
    Store(levels + i, q.levels);
    // `first` holds elements 0 to 3 and 8 to 11, hence the distance of eight between the two
    // stores.
    StoreLanes(remainders + i, remainders + i + kLaneWords, rest.first);
    StoreLanes(remainders + i + kLaneDwords, remainders + i + kLaneWords + kLaneDwords, rest.second);
    sums = sums + (q.magnitudes.first + q.magnitudes.second);
  }
  return Simd::Sum32(Simd::Add32(Low(sums), High(sums)));
}

}  // namespace
}  // namespace H265Enc
