#include "h265/kernels/transform/transform.h"

namespace H265Enc {

void InstallTransformKernels(TransformKernels&, KernelSet) {}

}  // namespace H265Enc
