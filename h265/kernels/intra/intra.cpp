#include "h265/kernels/intra/intra.h"

namespace H265Enc {

void InstallIntraKernels(IntraKernels&, KernelSet) {}

}  // namespace H265Enc
