// The distortion kernels.
#pragma once

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

struct DistortionKernels {};

// Fills every slot of the family with the forms of `set`.
void InstallDistortionKernels(DistortionKernels& slots, KernelSet set);

}  // namespace H265Enc
