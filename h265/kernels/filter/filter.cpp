/*
 * Fills the filter kernel table from the generic forms upwards, each later installer overwriting
 * the slots it has a faster form for.
 */
#include "h265/kernels/filter/filter.h"

#include "h265/kernels/filter/forms.h"

namespace H265Enc {

void InstallFilterKernels(FilterKernels& slots, KernelSet set) {
  InstallDeblock_px(slots);
  InstallSaoApply_px(slots);
  InstallSaoStats_px(slots);
  // These tests accumulate, so a slot without an SSE4 form keeps the one installed before it;
  // SaoApplyCtuAvail16u stays generic at every level.
  if (set >= KernelSet::kSsse3) {
    InstallDeblock_ssse3(slots);
    InstallSaoApply_ssse3(slots);
  }
  if (set >= KernelSet::kSse4) {
    InstallDeblock_sse4(slots);
    InstallSaoApply_sse4(slots);
    InstallSaoStats_sse4(slots);
  }
}

}  // namespace H265Enc
