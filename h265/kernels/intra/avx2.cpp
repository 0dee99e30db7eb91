// The AVX2-class forms of smoothing and planar prediction.
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/planar_vector.h"
#include "h265/kernels/intra/smoothing_vector.h"

namespace H265Enc {

ZVX_DEFINE_FORMS(InstallIntraAvx2, IntraKernels, ZVX_INTRA_SMOOTH_FORMS, avx2)

}  // namespace H265Enc
