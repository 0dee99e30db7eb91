// The SSE4-class forms of the filter kernels.
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/filter/vector/deblock.h"
#include "h265/kernels/filter/vector/sao_apply.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallDeblock_sse4, FilterKernels, ZVX_DEBLOCK_FORMS, sse4)
ZVX_DEFINE_FORMS(InstallSaoApply_sse4, FilterKernels, ZVX_SAO_APPLY_FORMS, sse4)

}  // namespace H265Enc
