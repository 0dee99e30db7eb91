#include "h265/kernels/intra/intra.h"

#include "h265/kernels/intra/forms.h"

namespace H265Enc {

void InstallIntraKernels(IntraKernels& slots, KernelSet set) {
  InstallIntraPx(slots);
  if (set >= KernelSet::kSsse3) InstallIntraSsse3(slots);
  if (set >= KernelSet::kSse4) InstallIntraSse4(slots);
  if (set == KernelSet::kAvx2) InstallIntraAvx2(slots);
}

}  // namespace H265Enc
