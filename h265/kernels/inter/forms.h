// The forms of the inter kernels: the template behind each slot, and the function that installs each level. The generic
// and the vector files define templates of the same names.
#pragma once

#include "h265/kernels/inter/inter.h"
#include "h265/kernels/named_form.h"

// clang-format off
#define ZVX_INTER_FORMS(FORM, level)                                \
  FORM(InterpLumaHor8to16, level, LumaHor<uint8_t>)                 \
  FORM(InterpChromaHor8to16, level, ChromaHor<uint8_t>)             \
  FORM(InterpLumaVer8to16, level, Ver<uint8_t, kLumaTapCount>)      \
  FORM(InterpChromaVer8to16, level, Ver<uint8_t, kChromaTapCount>)  \
  FORM(InterpLumaVer16to16, level, Ver<int16_t, kLumaTapCount>)     \
  FORM(InterpChromaVer16to16, level, Ver<int16_t, kChromaTapCount>) \
  FORM(InterpLumaHor16to16, level, LumaHor<int16_t>)                \
  FORM(InterpChromaHor16to16, level, ChromaHor<int16_t>)            \
  FORM(PredWriteClip8u, level, WriteClip)                           \
  FORM(PredAvgPix8u, level, Average)                                \
  FORM(PredAvg8u, level, Average)                                   \
  FORM(PredWriteClip16u, level, WriteClip)                          \
  FORM(PredAvgPix16u, level, Average)                               \
  FORM(PredAvg16u, level, Average)                                  \
  FORM(WeightedPredUni8u, level, WeightedUni)                       \
  FORM(WeightedPredBi8u, level, WeightedBi)                         \
  FORM(WeightedPredUni16u, level, WeightedUni)                      \
  FORM(WeightedPredBi16u, level, WeightedBi)
// clang-format on

namespace H265Enc {

void InstallInter_px(InterKernels& slots);
void InstallInter_ssse3(InterKernels& slots);
void InstallInter_sse4(InterKernels& slots);
void InstallInter_movbe(InterKernels& slots);  // the horizontal passes only
void InstallInter_avx2(InterKernels& slots);

}  // namespace H265Enc
