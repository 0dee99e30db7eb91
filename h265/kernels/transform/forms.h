// What the files of the instruction levels share: their installers, and the naming of their forms.
#pragma once

#include "h265/kernels/transform/transform.h"

namespace H265Enc {

// The remainders of `QuantFwdDelta` have this many fractional bits.
inline constexpr int kRemainderBits = 8;

// Each fills only the slots that its level has forms for.
void InstallTransformKernels_px(TransformKernels& slots);

}  // namespace H265Enc

#define ZVX_FOR_EACH_TRANSFORM(ACTION, level) \
  ACTION(Dst4x4, Dst, level)                  \
  ACTION(Dct4x4, Dct<4>, level)               \
  ACTION(Dct8x8, Dct<8>, level)               \
  ACTION(Dct16x16, Dct<16>, level)            \
  ACTION(Dct32x32, Dct<32>, level)

// Gives the file's `Forward` and `Inverse` of one transform the names under which profiles and debuggers show them.
#define ZVX_DEFINE_TRANSFORM(name, Transform, level)                                                                 \
  static void Fwd##name##_##level(const int16_t* residual, int16_t* coeffs, int bitDepth) {                          \
    Forward<Transform>(residual, coeffs, bitDepth);                                                                  \
  }                                                                                                                  \
  static void Inv##name##_##level(void* dst, const int16_t* coeffs, int pitch, bool addToPrediction, int bitDepth) { \
    Inverse<Transform>(dst, coeffs, pitch, addToPrediction, bitDepth);                                               \
  }

// Stores those two forms in `slots`.
#define ZVX_INSTALL_TRANSFORM(name, Transform, level) \
  slots.Fwd##name = Fwd##name##_##level;              \
  slots.Inv##name = Inv##name##_##level;
