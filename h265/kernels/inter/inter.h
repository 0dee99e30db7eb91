// The inter kernels.
#pragma once

#include "h265/kernels/kernel_set.h"

namespace H265Enc {

struct InterKernels {};

// Fills every slot of the family with the forms of `set`.
void InstallInterKernels(InterKernels& slots, KernelSet set);

}  // namespace H265Enc
