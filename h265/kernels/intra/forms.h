// Each file of forms ends in one of these functions, which installs them over those of the level below.
#pragma once

#include "h265/kernels/intra/intra.h"

namespace H265Enc {

void InstallIntraPx(IntraKernels& slots);

}  // namespace H265Enc
