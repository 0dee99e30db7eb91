// The SSE4-class forms of the intra slots.
#include "h265/kernels/intra/all_modes_vector.h"
#include "h265/kernels/intra/angle16_vector.h"
#include "h265/kernels/intra/angle_vector.h"
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/planar_vector.h"
#include "h265/kernels/intra/smoothing_vector.h"

namespace H265Enc {

ZVX_DEFINE_FORMS(InstallIntraSse4, IntraKernels, ZVX_INTRA_FORMS, sse4)

}  // namespace H265Enc
