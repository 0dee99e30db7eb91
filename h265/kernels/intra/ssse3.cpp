// The SSSE3-class forms of the angular slots.
#include "h265/kernels/intra/all_modes_vector.h"
#include "h265/kernels/intra/angle16_vector.h"
#include "h265/kernels/intra/angle_vector.h"
#include "h265/kernels/intra/forms.h"

namespace H265Enc {

ZVX_DEFINE_FORMS(InstallIntraSsse3, IntraKernels, ZVX_INTRA_ANGULAR_FORMS, ssse3)

}  // namespace H265Enc
