// The transform kernels.
#pragma once

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

struct TransformKernels {};

// Fills every slot of the family with the forms of `set`.
void InstallTransformKernels(TransformKernels& slots, KernelSet set);

}  // namespace H265Enc
