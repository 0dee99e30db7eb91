// The registry of the intra kernels: the form that each set installs in each slot, and the function behind it. The
// generic and the vector files define functions of the same names.
#pragma once

#include "h265/kernels/intra/intra.h"
#include "h265/kernels/slot_forms.h"

// clang-format off
#define ZVX_INTRA_FORMS(FORM, level)                                                                    \
  /*   slot                            generic ssse3   sse4    movbe   avx2    template */              \
  FORM(IntraAngle8u,            level, px,     ssse3,  sse4,   sse4,   sse4,   IntraAngle8u)            \
  FORM(IntraAngleAllModes8u,    level, px,     ssse3,  sse4,   sse4,   sse4,   IntraAngleModes8u<1>)    \
  FORM(IntraAngleNoTranspose8u, level, px,     ssse3,  sse4,   sse4,   sse4,   IntraAngleNoTranspose8u) \
  FORM(IntraAngleEvenModes8u,   level, px,     ssse3,  sse4,   sse4,   sse4,   IntraAngleModes8u<2>)    \
  FORM(IntraAngle16u,           level, px,     ssse3,  sse4,   sse4,   sse4,   IntraAngle16u)           \
  FORM(IntraFilterRef8u,        level, px,     px,     sse4,   sse4,   avx2,   IntraFilterRef8u)        \
  FORM(IntraFilterRefStrong8u,  level, px,     px,     sse4,   sse4,   avx2,   IntraFilterRefStrong8u)  \
  FORM(IntraPlanar8u,           level, px,     px,     sse4,   sse4,   avx2,   IntraPlanar8u)
// clang-format on

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallIntra_px(IntraKernels& slots);
void InstallIntra_ssse3(IntraKernels& slots);
void InstallIntra_sse4(IntraKernels& slots);
void InstallIntra_avx2(IntraKernels& slots);

}  // namespace H265Enc
