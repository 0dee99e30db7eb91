// The installers of the family's forms. Each writes only the slots for which its level has a form.
#pragma once

#include "h265/kernels/distortion/distortion.h"

// Defines `SadFixedWxH_LEVEL` and `SadPitchedWxH_LEVEL` over the `Sad<W, H>` that is in scope.
#define ZVX_DEFINE_SAD_FIXED(w, h, level)                                           \
  int SadFixed##w##x##h##_##level(const uint8_t* a, const uint8_t* b, int pitchA) { \
    return Sad<w, h>(a, pitchA, b, kSadFixedPitch);                                 \
  }
#define ZVX_DEFINE_SAD_PITCHED(w, h, level)                                                       \
  int SadPitched##w##x##h##_##level(const uint8_t* a, const uint8_t* b, int pitchA, int pitchB) { \
    return Sad<w, h>(a, pitchA, b, pitchB);                                                       \
  }
#define ZVX_DEFINE_SADS(w, h, level) ZVX_DEFINE_SAD_FIXED(w, h, level) ZVX_DEFINE_SAD_PITCHED(w, h, level)

// These store into the `slots` that is in scope.
#define ZVX_INSTALL_SAD_FIXED(w, h, level) slots.SadFixed##w##x##h = SadFixed##w##x##h##_##level;
#define ZVX_INSTALL_SAD_PITCHED(w, h, level) slots.SadPitched##w##x##h = SadPitched##w##x##h##_##level;
#define ZVX_INSTALL_SADS(w, h, level) ZVX_INSTALL_SAD_FIXED(w, h, level) ZVX_INSTALL_SAD_PITCHED(w, h, level)

// The slots beside the block SADs, which a level has all of or none.
#define ZVX_INSTALL_OTHER_DISTORTION_FORMS(level) \
  slots.SadX3 = SadX3_##level;                    \
  slots.SadX4 = SadX4_##level;                    \
  slots.Sad16u = Sad16u_##level;                  \
  slots.Satd4x4 = Satd4x4_##level;                \
  slots.Satd8x8 = Satd8x8_##level;                \
  slots.Satd4x4Pair = Satd4x4Pair_##level;        \
  slots.Satd8x8Pair = Satd8x8Pair_##level;        \
  slots.AnalyzeGradient8u = AnalyzeGradient8u_##level;

namespace H265Enc {

void InstallDistortionForms_px(DistortionKernels& slots);
void InstallDistortionForms_ssse3(DistortionKernels& slots);
void InstallDistortionForms_sse4(DistortionKernels& slots);
void InstallDistortionForms_avx2(DistortionKernels& slots);

}  // namespace H265Enc
