// The SSE4-class forms of the inter kernels.
#include "h265/kernels/inter/forms.h"
#include "h265/kernels/inter/vector/interp.h"
#include "h265/kernels/inter/vector/output.h"
#include "h265/kernels/inter/vector/weighted.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallInter_sse4, InterKernels, ZVX_INTER_FORMS, sse4)

}  // namespace H265Enc
