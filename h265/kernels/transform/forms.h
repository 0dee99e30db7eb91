// What the files of the instruction levels share: their installers and the lists of their forms.
#pragma once

#include "h265/kernels/named_form.h"
#include "h265/kernels/transform/transform.h"

namespace H265Enc {

// The remainders of `QuantFwdDelta` have this many fractional bits.
inline constexpr int kRemainderBits = 8;

// Each fills only the slots that its level has forms for.
void InstallTransform_px(TransformKernels& slots);
void InstallTransform_ssse3(TransformKernels& slots);
void InstallTransform_sse4(TransformKernels& slots);
void InstallTransform_avx2(TransformKernels& slots);

// The vector quantisers work on groups of this many coefficients, of which every transform unit is made. They leave any
// other count to the generic forms.
inline constexpr int kQuantGroup = 16;

QuantKernel QuantFwd_px;
QuantDeltaKernel QuantFwdDelta_px;
decltype(QuantInv) QuantInv_px;
void QuantInv_sse2(const int16_t* levels, int16_t* coeffs, int count, int16_t scale, int16_t offset, int shift);

}  // namespace H265Enc

// Each level has its own `Forward`, `Inverse`, `Dst` and `Dct`.
#define ZVX_TRANSFORM_FORMS(FORM, level)     \
  FORM(InvDst4x4, level, Inverse<Dst>)       \
  FORM(InvDct4x4, level, Inverse<Dct<4>>)    \
  FORM(InvDct8x8, level, Inverse<Dct<8>>)    \
  FORM(InvDct16x16, level, Inverse<Dct<16>>) \
  FORM(InvDct32x32, level, Inverse<Dct<32>>) \
  FORM(FwdDst4x4, level, Forward<Dst>)       \
  FORM(FwdDct4x4, level, Forward<Dct<4>>)    \
  FORM(FwdDct8x8, level, Forward<Dct<8>>)    \
  FORM(FwdDct16x16, level, Forward<Dct<16>>) \
  FORM(FwdDct32x32, level, Forward<Dct<32>>)

#define ZVX_TRANSFORM_AND_QUANT_FORMS(FORM, level) \
  ZVX_TRANSFORM_FORMS(FORM, level)                 \
  FORM(QuantFwd, level, QuantiseBlock)             \
  FORM(QuantFwdDelta, level, QuantiseBlockWithRemainders)
