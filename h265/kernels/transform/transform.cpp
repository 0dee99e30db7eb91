#include "h265/kernels/transform/transform.h"

#include "h265/kernels/transform/forms.h"

namespace H265Enc {

void InstallTransformKernels(TransformKernels& slots, KernelSet) { InstallTransformKernels_px(slots); }

}  // namespace H265Enc
