// The SSE4-class forms of the intra slots.
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/vector/all_modes.h"
#include "h265/kernels/intra/vector/angle.h"
#include "h265/kernels/intra/vector/angle16.h"
#include "h265/kernels/intra/vector/planar.h"
#include "h265/kernels/intra/vector/smoothing.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallIntra_sse4, IntraKernels, ZVX_INTRA_FORMS, sse4)

}  // namespace H265Enc
