// The registry of the transform kernels, and what the files of the instruction levels share.
#pragma once

#include "h265/kernels/slot_forms.h"
#include "h265/kernels/transform/transform.h"

// Each level has its own `Forward`, `Inverse`, `Dst` and `Dct`.
// clang-format off
#define ZVX_TRANSFORM_FORMS(FORM, level)                                                          \
  /*   slot                  generic ssse3   sse4    movbe   avx2    template */                  \
  FORM(InvDst4x4,     level, px,     ssse3,  sse4,   sse4,   avx2,   Inverse<Dst>)                \
  FORM(InvDct4x4,     level, px,     ssse3,  sse4,   sse4,   avx2,   Inverse<Dct<4>>)             \
  FORM(InvDct8x8,     level, px,     ssse3,  sse4,   sse4,   avx2,   Inverse<Dct<8>>)             \
  FORM(InvDct16x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   Inverse<Dct<16>>)            \
  FORM(InvDct32x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   Inverse<Dct<32>>)            \
  FORM(FwdDst4x4,     level, px,     ssse3,  sse4,   sse4,   avx2,   Forward<Dst>)                \
  FORM(FwdDct4x4,     level, px,     ssse3,  sse4,   sse4,   avx2,   Forward<Dct<4>>)             \
  FORM(FwdDct8x8,     level, px,     ssse3,  sse4,   sse4,   avx2,   Forward<Dct<8>>)             \
  FORM(FwdDct16x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   Forward<Dct<16>>)            \
  FORM(FwdDct32x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   Forward<Dct<32>>)            \
  FORM(QuantFwd,      level, px,     px,     sse4,   sse4,   avx2,   QuantiseBlock)               \
  FORM(QuantFwdDelta, level, px,     px,     sse4,   sse4,   avx2,   QuantiseBlockWithRemainders)
// clang-format on

namespace H265Enc {

// The remainders of `QuantFwdDelta` have this many fractional bits.
inline constexpr int kRemainderBits = 8;

// Each fills only the slots that its level has forms for.
void InstallTransform_px(TransformKernels& slots);
void InstallTransform_ssse3(TransformKernels& slots);
void InstallTransform_sse4(TransformKernels& slots);
void InstallTransform_avx2(TransformKernels& slots);

// The vector quantisers work on groups of this many coefficients, of which every transform unit is made. They leave any
// other count to the generic quantisers, which are the generic forms of their slots.
inline constexpr int kQuantGroup = 16;

QuantKernel QuantFwdGeneric;
QuantDeltaKernel QuantFwdDeltaGeneric;
decltype(QuantInv) QuantInv_px;
void QuantInv_sse2(const int16_t* levels, int16_t* coeffs, int count, int16_t scale, int16_t offset, int shift);

}  // namespace H265Enc
