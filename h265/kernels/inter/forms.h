// The registry of the inter kernels: the form that each set installs in each slot, and the template behind it. The
// generic and the vector files define templates of the same names.
#pragma once

#include "h265/kernels/inter/inter.h"
#include "h265/kernels/slot_forms.h"

// The MOVBE-class set has horizontal passes of its own.
// clang-format off
#define ZVX_INTER_FORMS(FORM, level)                                                                        \
  /*   slot                          generic ssse3   sse4    movbe   avx2    template */                    \
  FORM(InterpLumaHor8to16,    level, px,     ssse3,  sse4,   movbe,  avx2,   LumaHor<uint8_t>)              \
  FORM(InterpChromaHor8to16,  level, px,     ssse3,  sse4,   movbe,  avx2,   ChromaHor<uint8_t>)            \
  FORM(InterpLumaVer8to16,    level, px,     ssse3,  sse4,   sse4,   avx2,   Ver<uint8_t, kLumaTapCount>)   \
  FORM(InterpChromaVer8to16,  level, px,     ssse3,  sse4,   sse4,   avx2,   Ver<uint8_t, kChromaTapCount>) \
  FORM(InterpLumaVer16to16,   level, px,     ssse3,  sse4,   sse4,   avx2,   Ver<int16_t, kLumaTapCount>)   \
  FORM(InterpChromaVer16to16, level, px,     ssse3,  sse4,   sse4,   avx2,   Ver<int16_t, kChromaTapCount>) \
  FORM(InterpLumaHor16to16,   level, px,     ssse3,  sse4,   movbe,  avx2,   LumaHor<int16_t>)              \
  FORM(InterpChromaHor16to16, level, px,     ssse3,  sse4,   movbe,  avx2,   ChromaHor<int16_t>)            \
  FORM(PredWriteClip8u,       level, px,     ssse3,  sse4,   sse4,   avx2,   WriteClip)                     \
  FORM(PredAvgPix8u,          level, px,     ssse3,  sse4,   sse4,   avx2,   Average)                       \
  FORM(PredAvg8u,             level, px,     ssse3,  sse4,   sse4,   avx2,   Average)                       \
  FORM(PredWriteClip16u,      level, px,     ssse3,  sse4,   sse4,   avx2,   WriteClip)                     \
  FORM(PredAvgPix16u,         level, px,     ssse3,  sse4,   sse4,   avx2,   Average)                       \
  FORM(PredAvg16u,            level, px,     ssse3,  sse4,   sse4,   avx2,   Average)                       \
  FORM(WeightedPredUni8u,     level, px,     ssse3,  sse4,   sse4,   avx2,   WeightedUni)                   \
  FORM(WeightedPredBi8u,      level, px,     ssse3,  sse4,   sse4,   avx2,   WeightedBi)                    \
  FORM(WeightedPredUni16u,    level, px,     ssse3,  sse4,   sse4,   avx2,   WeightedUni)                   \
  FORM(WeightedPredBi16u,     level, px,     ssse3,  sse4,   sse4,   avx2,   WeightedBi)
// clang-format on

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallInter_px(InterKernels& slots);
void InstallInter_ssse3(InterKernels& slots);
void InstallInter_sse4(InterKernels& slots);
void InstallInter_movbe(InterKernels& slots);
void InstallInter_avx2(InterKernels& slots);

}  // namespace H265Enc
