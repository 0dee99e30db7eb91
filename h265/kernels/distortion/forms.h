// The registry of the distortion kernels: the form that each set installs in each slot, and the template behind it.
// The generic and the vector files define templates of the same names.
#pragma once

#include "h265/kernels/distortion/distortion.h"
#include "h265/kernels/slot_forms.h"

// clang-format off
#define ZVX_DISTORTION_FORMS(FORM, level)                                                    \
  /*   slot                      generic ssse3   sse4    movbe   avx2    template */         \
  FORM(SadFixed4x4,       level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<4, 4>)     \
  FORM(SadPitched4x4,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<4, 4>)   \
  FORM(SadFixed4x8,       level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<4, 8>)     \
  FORM(SadPitched4x8,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<4, 8>)   \
  FORM(SadFixed4x16,      level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<4, 16>)    \
  FORM(SadPitched4x16,    level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadPitched<4, 16>)  \
  FORM(SadFixed8x4,       level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<8, 4>)     \
  FORM(SadPitched8x4,     level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadPitched<8, 4>)   \
  FORM(SadFixed8x8,       level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<8, 8>)     \
  FORM(SadPitched8x8,     level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadPitched<8, 8>)   \
  FORM(SadFixed8x16,      level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<8, 16>)    \
  FORM(SadPitched8x16,    level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<8, 16>)  \
  FORM(SadFixed8x32,      level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<8, 32>)    \
  FORM(SadPitched8x32,    level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<8, 32>)  \
  FORM(SadFixed12x16,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<12, 16>)   \
  FORM(SadPitched12x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<12, 16>) \
  FORM(SadFixed16x4,      level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<16, 4>)    \
  FORM(SadPitched16x4,    level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadPitched<16, 4>)  \
  FORM(SadFixed16x8,      level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<16, 8>)    \
  FORM(SadPitched16x8,    level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<16, 8>)  \
  FORM(SadFixed16x12,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<16, 12>)   \
  FORM(SadPitched16x12,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<16, 12>) \
  FORM(SadFixed16x16,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<16, 16>)   \
  FORM(SadPitched16x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<16, 16>) \
  FORM(SadFixed16x32,     level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<16, 32>)   \
  FORM(SadPitched16x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<16, 32>) \
  FORM(SadFixed16x64,     level, px,     ssse3,  ssse3,  ssse3,  avx2,   SadFixed<16, 64>)   \
  FORM(SadPitched16x64,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<16, 64>) \
  FORM(SadFixed24x32,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<24, 32>)   \
  FORM(SadPitched24x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<24, 32>) \
  FORM(SadFixed32x8,      level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<32, 8>)    \
  FORM(SadPitched32x8,    level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<32, 8>)  \
  FORM(SadFixed32x16,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<32, 16>)   \
  FORM(SadPitched32x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<32, 16>) \
  FORM(SadFixed32x24,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<32, 24>)   \
  FORM(SadPitched32x24,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<32, 24>) \
  FORM(SadFixed32x32,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<32, 32>)   \
  FORM(SadPitched32x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<32, 32>) \
  FORM(SadFixed32x64,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<32, 64>)   \
  FORM(SadPitched32x64,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<32, 64>) \
  FORM(SadFixed48x64,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<48, 64>)   \
  FORM(SadPitched48x64,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<48, 64>) \
  FORM(SadFixed64x16,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<64, 16>)   \
  FORM(SadPitched64x16,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<64, 16>) \
  FORM(SadFixed64x32,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<64, 32>)   \
  FORM(SadPitched64x32,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<64, 32>) \
  FORM(SadFixed64x48,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<64, 48>)   \
  FORM(SadPitched64x48,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<64, 48>) \
  FORM(SadFixed64x64,     level, px,     ssse3,  sse4,   sse4,   avx2,   SadFixed<64, 64>)   \
  FORM(SadPitched64x64,   level, px,     ssse3,  sse4,   sse4,   avx2,   SadPitched<64, 64>) \
  FORM(SadX3,             level, px,     px,     sse4,   sse4,   avx2,   SadX3)              \
  FORM(SadX4,             level, px,     px,     sse4,   sse4,   avx2,   SadX4)              \
  FORM(Sad16u,            level, px,     px,     sse4,   sse4,   avx2,   Sad16u)             \
  FORM(Satd4x4,           level, px,     px,     sse4,   sse4,   avx2,   Satd4x4)            \
  FORM(Satd8x8,           level, px,     px,     sse4,   sse4,   avx2,   Satd8x8)            \
  FORM(Satd4x4Pair,       level, px,     px,     sse4,   sse4,   avx2,   Satd4x4Pair)        \
  FORM(Satd8x8Pair,       level, px,     px,     sse4,   sse4,   avx2,   Satd8x8Pair)        \
  FORM(AnalyzeGradient8u, level, px,     px,     sse4,   sse4,   avx2,   AnalyzeGradient)
// clang-format on

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallDistortion_px(DistortionKernels& slots);
// Replaces the SadFixed and SadPitched slots of all 25 sizes, 50 in total. The last eight rows of
// the table, from SadX3 to AnalyzeGradient8u, say `px` in the ssse3 column, so those slots keep
// what InstallDistortion_px put there. That call must therefore come first, or they would stay
// unset. It also means that SadX3, SadX4 and Sad16u are still the generic forms at this level, and
// the limit to the 25 block sizes, which holds for the vector forms, does not start here.
void InstallDistortion_ssse3(DistortionKernels& slots);
// Fills 47 of the 58 slots: the last eight rows and 39 of the fixed-size SADs. The other eleven,
// such as SadFixed4x4, SadPitched4x16 and both 8x8 forms, say `ssse3` in the sse4 column and rely
// on InstallDistortion_ssse3 having run before. From this level on, SadX3 and SadX4 leave `out`
// unwritten for an unlisted size such as 24x24, and Sad16u returns -1. The movbe column repeats
// the sse4 one in every row, so it needs no installer of its own.
void InstallDistortion_sse4(DistortionKernels& slots);
// Every row says `avx2` in this column, so this call replaces all 58 slots and nothing of the
// lower levels remains. If a row is changed to name a lower level here, its slot keeps the form
// that an earlier call left, and the ascending order in InstallDistortionKernels begins to matter
// for this level too. The slots may be called only on a processor that has AVX2. The limits of the
// vector forms stay as they are with sse4: only the 25 sizes for SadX3, SadX4 and Sad16u, and the
// shifted gradient bin.
void InstallDistortion_avx2(DistortionKernels& slots);

}  // namespace H265Enc
