#include "h265/kernels/filter/filter.h"

#include "h265/kernels/filter/forms.h"

namespace H265Enc {

void InstallFilterKernels(FilterKernels& slots, KernelSet) {
  InstallDeblock_px(slots);
  InstallSaoApply_px(slots);
  slots.SaoStatsCtu8u = SaoStatsCtu8u_px;
}

}  // namespace H265Enc
