// The installers of the family's forms. Each writes only the slots for which its level has a form.
#pragma once

#include "h265/kernels/distortion/distortion.h"

namespace H265Enc {

void InstallDistortionForms_px(DistortionKernels& slots);

}  // namespace H265Enc
