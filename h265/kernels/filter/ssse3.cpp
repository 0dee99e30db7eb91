// The SSSE3-class forms of the filter kernels.
#include "h265/kernels/filter/deblock_simd.h"
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/filter/sao_apply_simd.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallDeblock_ssse3, FilterKernels, ZVX_DEBLOCK_FORMS, ssse3)
ZVX_DEFINE_FORMS(InstallSaoApply_ssse3, FilterKernels, ZVX_SAO_APPLY_FORMS, ssse3)

}  // namespace H265Enc
