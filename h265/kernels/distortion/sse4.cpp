// The SSE4-class forms of the distortion kernels, which the MOVBE-class set uses too.
#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/vector/gradient.h"
#include "h265/kernels/distortion/vector/sad.h"
#include "h265/kernels/distortion/vector/satd.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallDistortion_sse4, DistortionKernels, ZVX_DISTORTION_FORMS, sse4)

}  // namespace H265Enc
