#include "h265/kernels/inter/inter.h"

namespace H265Enc {

void InstallInterKernels(InterKernels&, KernelSet) {}

}  // namespace H265Enc
