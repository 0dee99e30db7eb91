// The intra kernels.
#pragma once

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

struct IntraKernels {};

// Fills every slot of the family with the forms of `set`.
void InstallIntraKernels(IntraKernels& slots, KernelSet set);

}  // namespace H265Enc
