// The AVX2-class forms of the inter kernels.
#include "h265/kernels/inter/forms.h"
#include "h265/kernels/inter/vector/interp.h"
#include "h265/kernels/inter/vector/output.h"
#include "h265/kernels/inter/vector/weighted.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallInter_avx2, InterKernels, ZVX_INTER_FORMS, avx2)

}  // namespace H265Enc
