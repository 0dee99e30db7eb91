// The MOVBE-class forms of the inter kernels: horizontal interpolation without byte shuffles.
#define ZVX_SLOW_BYTE_SHUFFLES
#include "h265/kernels/inter/forms.h"
#include "h265/kernels/inter/vector/interp.h"

namespace H265Enc {

using namespace Simd;

ZVX_DEFINE_FORMS(InstallInter_movbe, InterKernels, ZVX_INTER_FORMS, movbe)

}  // namespace H265Enc
