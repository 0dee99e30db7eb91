#include "h265/kernels/inter/inter.h"

#include "h265/kernels/inter/forms.h"

namespace H265Enc {

void InstallInterKernels(InterKernels& slots, KernelSet) { InstallInter_px(slots); }

}  // namespace H265Enc
