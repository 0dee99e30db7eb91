// The forms of the intra kernels: the function behind each slot, and the function that installs each level. The generic
// and the vector files define functions of the same names.
#pragma once

#include "h265/kernels/intra/intra.h"
#include "h265/kernels/named_form.h"

// The slots with SSSE3-class and SSE4-class forms.
#define ZVX_INTRA_ANGULAR_FORMS(FORM, level)                    \
  FORM(IntraAngle8u, level, IntraAngle8u)                       \
  FORM(IntraAngleAllModes8u, level, IntraAngleModes8u<1>)       \
  FORM(IntraAngleNoTranspose8u, level, IntraAngleNoTranspose8u) \
  FORM(IntraAngleEvenModes8u, level, IntraAngleModes8u<2>)      \
  FORM(IntraAngle16u, level, IntraAngle16u)

// The slots with SSE4-class and AVX2-class forms.
#define ZVX_INTRA_SMOOTH_FORMS(FORM, level)                   \
  FORM(IntraFilterRef8u, level, IntraFilterRef8u)             \
  FORM(IntraFilterRefStrong8u, level, IntraFilterRefStrong8u) \
  FORM(IntraPlanar8u, level, IntraPlanar8u)

#define ZVX_INTRA_FORMS(FORM, level) ZVX_INTRA_ANGULAR_FORMS(FORM, level) ZVX_INTRA_SMOOTH_FORMS(FORM, level)

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallIntra_px(IntraKernels& slots);
void InstallIntra_ssse3(IntraKernels& slots);
void InstallIntra_sse4(IntraKernels& slots);
void InstallIntra_avx2(IntraKernels& slots);

}  // namespace H265Enc
