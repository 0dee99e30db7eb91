/*
 * Fills the inter kernel table in layers: the generic forms come first, then each set that applies
 * overwrites the slots it has forms for, so the order of the calls matters.
 */
#include "h265/kernels/inter/inter.h"

#include "h265/kernels/inter/forms.h"

namespace H265Enc {

void InstallInterKernels(InterKernels& slots, KernelSet set) {
  InstallInter_px(slots);
  if (set >= KernelSet::kSsse3) InstallInter_ssse3(slots);
  if (set >= KernelSet::kSse4) InstallInter_sse4(slots);
  if (set == KernelSet::kMovbe) InstallInter_movbe(slots);
  if (set >= KernelSet::kAvx2) InstallInter_avx2(slots);
}

}  // namespace H265Enc
