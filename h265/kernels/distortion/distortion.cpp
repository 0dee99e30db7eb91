#include "h265/kernels/distortion/distortion.h"

#include "h265/kernels/distortion/forms.h"

namespace H265Enc {

void InstallDistortionKernels(DistortionKernels& slots, KernelSet) { InstallDistortionForms_px(slots); }

}  // namespace H265Enc
