// The SSSE3-class forms of the transform kernels.
#include "h265/kernels/transform/forms.h"
#include "h265/kernels/transform/vector/forward.h"
#include "h265/kernels/transform/vector/inverse.h"

namespace H265Enc {

ZVX_DEFINE_FORMS(InstallTransform_ssse3, TransformKernels, ZVX_TRANSFORM_FORMS, ssse3)

}  // namespace H265Enc
