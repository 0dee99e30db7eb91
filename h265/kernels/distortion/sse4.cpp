// The SSE4-class forms of the distortion kernels, which the MOVBE-class set uses too.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector/gradient.h"
#include "h265/kernels/distortion/vector/sad.h"
#include "h265/kernels/distortion/vector/satd.h"

namespace H265Enc {

using namespace Simd;

// The sizes with a form of this level; the other eleven slots keep their SSSE3-class forms.
// clang-format off
#define ZVX_SSE4_SAD_SIZES(BOTH, FIXED, PITCHED, ...)                             \
  PITCHED(4, 4, __VA_ARGS__) BOTH(4, 8, __VA_ARGS__) FIXED(4, 16, __VA_ARGS__)    \
  BOTH(8, 16, __VA_ARGS__) BOTH(8, 32, __VA_ARGS__)                               \
  BOTH(12, 16, __VA_ARGS__)                                                       \
  PITCHED(16, 8, __VA_ARGS__) BOTH(16, 12, __VA_ARGS__) BOTH(16, 16, __VA_ARGS__) \
  PITCHED(16, 32, __VA_ARGS__) PITCHED(16, 64, __VA_ARGS__)                       \
  BOTH(24, 32, __VA_ARGS__)                                                       \
  BOTH(32, 8, __VA_ARGS__) BOTH(32, 16, __VA_ARGS__) BOTH(32, 24, __VA_ARGS__)    \
  BOTH(32, 32, __VA_ARGS__) BOTH(32, 64, __VA_ARGS__)                             \
  BOTH(48, 64, __VA_ARGS__)                                                       \
  BOTH(64, 16, __VA_ARGS__) BOTH(64, 32, __VA_ARGS__) BOTH(64, 48, __VA_ARGS__) BOTH(64, 64, __VA_ARGS__)
// clang-format on

#define ZVX_SSE4_FORMS(FORM, level)                                                                \
  ZVX_SSE4_SAD_SIZES(ZVX_SAD_FORMS_OF_SIZE, ZVX_SAD_FIXED_FORM, ZVX_SAD_PITCHED_FORM, FORM, level) \
  ZVX_OTHER_DISTORTION_FORMS(FORM, level)

ZVX_DEFINE_FORMS(InstallDistortion_sse4, DistortionKernels, ZVX_SSE4_FORMS, sse4)

}  // namespace H265Enc
