// The forms of the intra slots. Each file of forms defines one `InstallIntra...`, which overrides the level below.
#pragma once

#include "h265/kernels/intra/intra.h"
#include "h265/kernels/named_form.h"

// The slots with SSSE3-class and SSE4-class forms.
#define ZVX_INTRA_ANGULAR_FORMS(FORM, level)                          \
  FORM(IntraAngle8u, level, Simd::IntraAngle8u)                       \
  FORM(IntraAngleAllModes8u, level, Simd::IntraAngleModes8u<1>)       \
  FORM(IntraAngleNoTranspose8u, level, Simd::IntraAngleNoTranspose8u) \
  FORM(IntraAngleEvenModes8u, level, Simd::IntraAngleModes8u<2>)      \
  FORM(IntraAngle16u, level, Simd::IntraAngle16u)

// The slots with SSE4-class and AVX2-class forms.
#define ZVX_INTRA_SMOOTH_FORMS(FORM, level)                         \
  FORM(IntraFilterRef8u, level, Simd::IntraFilterRef8u)             \
  FORM(IntraFilterRefStrong8u, level, Simd::IntraFilterRefStrong8u) \
  FORM(IntraPlanar8u, level, Simd::IntraPlanar8u)

#define ZVX_INTRA_FORMS(FORM, level) ZVX_INTRA_ANGULAR_FORMS(FORM, level) ZVX_INTRA_SMOOTH_FORMS(FORM, level)

namespace H265Enc {

void InstallIntraPx(IntraKernels& slots);
void InstallIntraSsse3(IntraKernels& slots);
void InstallIntraSse4(IntraKernels& slots);
void InstallIntraAvx2(IntraKernels& slots);

}  // namespace H265Enc
