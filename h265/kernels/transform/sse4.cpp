// The SSE4-class forms of the transform kernels.
#include "h265/kernels/transform/forms.h"
#include "h265/kernels/transform/vector/forward.h"
#include "h265/kernels/transform/vector/inverse.h"
#include "h265/kernels/transform/vector/quant.h"

namespace H265Enc {

ZVX_DEFINE_FORMS(InstallTransform_sse4, TransformKernels, ZVX_TRANSFORM_FORMS, sse4)

}  // namespace H265Enc
