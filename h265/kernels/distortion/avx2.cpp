// The AVX2-class forms of the distortion kernels.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector/gradient.h"
#include "h265/kernels/distortion/vector/sad.h"
#include "h265/kernels/distortion/vector/satd.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallDistortion_avx2, DistortionKernels, ZVX_DISTORTION_FORMS, avx2)

}  // namespace H265Enc
