#include "h265/kernels/distortion/distortion.h"

namespace H265Enc {

void InstallDistortionKernels(DistortionKernels&, KernelSet) {}

}  // namespace H265Enc
