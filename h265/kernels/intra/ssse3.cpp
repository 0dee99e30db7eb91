// The SSSE3-class forms of the angular slots.
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/vector/all_modes.h"
#include "h265/kernels/intra/vector/angle.h"
#include "h265/kernels/intra/vector/angle16.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallIntra_ssse3, IntraKernels, ZVX_INTRA_FORMS, ssse3)

}  // namespace H265Enc
