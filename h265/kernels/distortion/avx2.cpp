// The AVX2-class forms of the distortion kernels.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector_forms.h"

namespace H265Enc {
namespace {

using Simd::Sad;
ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_DEFINE_SADS, avx2)
ZVX_DEFINE_OTHER_DISTORTION_FORMS(avx2)

}  // namespace

void InstallDistortionForms_avx2(DistortionKernels& slots) {
  ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_INSTALL_SADS, avx2)
  ZVX_INSTALL_OTHER_DISTORTION_FORMS(avx2)
}

}  // namespace H265Enc
