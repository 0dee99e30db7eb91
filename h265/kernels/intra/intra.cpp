/*
 * Layers the kernel sets from the generic forms upwards, so that a slot keeps the highest form
 * installed for it.
 */
#include "h265/kernels/intra/intra.h"

#include "h265/kernels/intra/forms.h"

namespace H265Enc {

void InstallIntraKernels(IntraKernels& slots, KernelSet set) {
  InstallIntra_px(slots);
  if (set >= KernelSet::kSsse3) InstallIntra_ssse3(slots);
  if (set >= KernelSet::kSse4) InstallIntra_sse4(slots);
  if (set >= KernelSet::kAvx2) InstallIntra_avx2(slots);
}

}  // namespace H265Enc
