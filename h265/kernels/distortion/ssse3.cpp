// The SSSE3-class forms of the distortion kernels: the block SADs.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/sad_vector.h"

namespace H265Enc {
namespace {

using Simd::Sad;
ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_DEFINE_SADS, ssse3)

}  // namespace

void InstallDistortionForms_ssse3(DistortionKernels& slots) { ZVX_FOR_EACH_BLOCK_SIZE_WITH(ZVX_INSTALL_SADS, ssse3) }

}  // namespace H265Enc
