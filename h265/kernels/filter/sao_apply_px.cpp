// The generic forms of the SAO apply kernels.
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/filter/sao_rows.h"

namespace H265Enc {
namespace {

template <typename Sample>
void SaoApply(const SaoApplyCtu<Sample>& ctu, auto... availMask) {
  ApplySaoRows(OffsetRunByTable<Sample>, ctu, availMask...);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallSaoApply_px, FilterKernels, ZVX_SAO_APPLY_FORMS, px)

}  // namespace H265Enc
