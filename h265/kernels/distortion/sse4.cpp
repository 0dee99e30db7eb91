// The SSE4-class forms of the distortion kernels, which the MOVBE-class set uses too.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector_forms.h"

// The sizes with a form of this level; the other eleven slots keep their SSSE3-class forms.
// clang-format off
#define ZVX_SSE4_SAD_SIZES(BOTH, FIXED, PITCHED)                                                              \
  PITCHED(4, 4, sse4) BOTH(4, 8, sse4) FIXED(4, 16, sse4)                                                     \
  BOTH(8, 16, sse4) BOTH(8, 32, sse4)                                                                         \
  BOTH(12, 16, sse4)                                                                                          \
  PITCHED(16, 8, sse4) BOTH(16, 12, sse4) BOTH(16, 16, sse4) PITCHED(16, 32, sse4) PITCHED(16, 64, sse4)      \
  BOTH(24, 32, sse4)                                                                                          \
  BOTH(32, 8, sse4) BOTH(32, 16, sse4) BOTH(32, 24, sse4) BOTH(32, 32, sse4) BOTH(32, 64, sse4)               \
  BOTH(48, 64, sse4)                                                                                          \
  BOTH(64, 16, sse4) BOTH(64, 32, sse4) BOTH(64, 48, sse4) BOTH(64, 64, sse4)
// clang-format on

namespace H265Enc {
namespace {

using Simd::Sad;
ZVX_SSE4_SAD_SIZES(ZVX_DEFINE_SADS, ZVX_DEFINE_SAD_FIXED, ZVX_DEFINE_SAD_PITCHED)
ZVX_DEFINE_OTHER_DISTORTION_FORMS(sse4)

}  // namespace

void InstallDistortionForms_sse4(DistortionKernels& slots) {
  ZVX_SSE4_SAD_SIZES(ZVX_INSTALL_SADS, ZVX_INSTALL_SAD_FIXED, ZVX_INSTALL_SAD_PITCHED)
  ZVX_INSTALL_OTHER_DISTORTION_FORMS(sse4)
}

}  // namespace H265Enc
