// The filter kernels.
#pragma once

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

struct FilterKernels {};

// Fills every slot of the family with the forms of `set`.
void InstallFilterKernels(FilterKernels& slots, KernelSet set);

}  // namespace H265Enc
