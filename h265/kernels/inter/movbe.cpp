// The MOVBE-class forms of the inter kernels: horizontal interpolation without byte shuffles.
#include "h265/kernels/inter/forms.h"
#include "h265/kernels/inter/vector/interp.h"

namespace H265Enc {

using namespace Simd;

// clang-format off
#define ZVX_HORIZONTAL_FORMS(FORM, level)                                  \
  FORM(InterpLumaHor8to16, level, LumaHor<uint8_t, GatherByAlignment>)     \
  FORM(InterpChromaHor8to16, level, ChromaHor<uint8_t, GatherByAlignment>) \
  FORM(InterpLumaHor16to16, level, LumaHor<int16_t>)                       \
  FORM(InterpChromaHor16to16, level, ChromaHor<int16_t>)
// clang-format on

ZVX_DEFINE_FORMS(InstallInter_movbe, InterKernels, ZVX_HORIZONTAL_FORMS, movbe)

}  // namespace H265Enc
