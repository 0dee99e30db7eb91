/*
 * Layers the forms from the lowest level up, each call overwriting slots of the one before, so the
 * order must stay ascending.
 */
#include "h265/kernels/distortion/distortion.h"

#include "h265/kernels/distortion/forms.h"

namespace H265Enc {

void InstallDistortionKernels(DistortionKernels& slots, KernelSet set) {
  InstallDistortion_px(slots);
  if (set >= KernelSet::kSsse3) InstallDistortion_ssse3(slots);
  if (set >= KernelSet::kSse4) InstallDistortion_sse4(slots);
  if (set >= KernelSet::kAvx2) InstallDistortion_avx2(slots);
}

}  // namespace H265Enc
