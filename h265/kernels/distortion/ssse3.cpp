// The SSSE3-class forms of the distortion kernels: the block SADs.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector/sad.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallDistortion_ssse3, DistortionKernels, ZVX_DISTORTION_FORMS, ssse3)

}  // namespace H265Enc
