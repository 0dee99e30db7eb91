#include "h265/kernels/filter/filter.h"

namespace H265Enc {

void InstallFilterKernels(FilterKernels&, KernelSet) {}

}  // namespace H265Enc
