#include "h265/kernels/intra/intra.h"

#include "h265/kernels/intra/forms.h"

namespace H265Enc {

void InstallIntraKernels(IntraKernels& slots, KernelSet) { InstallIntraPx(slots); }

}  // namespace H265Enc
