// The AVX2-class forms of smoothing and planar prediction.
#include "h265/kernels/intra/forms.h"
#include "h265/kernels/intra/vector/planar.h"
#include "h265/kernels/intra/vector/smoothing.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallIntra_avx2, IntraKernels, ZVX_INTRA_FORMS, avx2)

}  // namespace H265Enc
