// The forms of the distortion kernels: the template behind each slot, and the function that installs each level. The
// generic and the vector files define templates of the same names.
#pragma once

#include "h265/kernels/distortion/distortion.h"
#include "h265/kernels/named_form.h"

#define ZVX_SAD_FIXED_FORM(w, h, FORM, level) FORM(SadFixed##w##x##h, level, SadFixed<w, h>)
#define ZVX_SAD_PITCHED_FORM(w, h, FORM, level) FORM(SadPitched##w##x##h, level, SadPitched<w, h>)
#define ZVX_SAD_FORMS_OF_SIZE(...) ZVX_SAD_FIXED_FORM(__VA_ARGS__) ZVX_SAD_PITCHED_FORM(__VA_ARGS__)
#define ZVX_BLOCK_SAD_FORMS(FORM, level) ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_SAD_FORMS_OF_SIZE, FORM, level)

// The slots beside the block SADs, which a level has all of or none.
#define ZVX_OTHER_DISTORTION_FORMS(FORM, level) \
  FORM(SadX3, level, SadX3)                     \
  FORM(SadX4, level, SadX4)                     \
  FORM(Sad16u, level, Sad16u)                   \
  FORM(Satd4x4, level, Satd4x4)                 \
  FORM(Satd8x8, level, Satd8x8)                 \
  FORM(Satd4x4Pair, level, Satd4x4Pair)         \
  FORM(Satd8x8Pair, level, Satd8x8Pair)         \
  FORM(AnalyzeGradient8u, level, AnalyzeGradient)

#define ZVX_DISTORTION_FORMS(FORM, level) ZVX_BLOCK_SAD_FORMS(FORM, level) ZVX_OTHER_DISTORTION_FORMS(FORM, level)

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallDistortion_px(DistortionKernels& slots);
void InstallDistortion_ssse3(DistortionKernels& slots);
void InstallDistortion_sse4(DistortionKernels& slots);
void InstallDistortion_avx2(DistortionKernels& slots);

}  // namespace H265Enc
