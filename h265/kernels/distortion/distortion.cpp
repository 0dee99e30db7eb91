#include "h265/kernels/distortion/distortion.h"

#include "h265/kernels/distortion/forms.h"

namespace H265Enc {

void InstallDistortionKernels(DistortionKernels& slots, KernelSet set) {
  InstallDistortionForms_px(slots);
  if (set >= KernelSet::kSsse3) InstallDistortionForms_ssse3(slots);
  if (set >= KernelSet::kSse4) InstallDistortionForms_sse4(slots);
  if (set >= KernelSet::kAvx2) InstallDistortionForms_avx2(slots);
}

}  // namespace H265Enc
