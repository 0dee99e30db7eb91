#include "h265/kernels/inter/inter.h"

#include "h265/kernels/inter/forms.h"

namespace H265Enc {

void InstallInterKernels(InterKernels& slots, KernelSet set) {
  switch (set) {
    case KernelSet::kGeneric: return InstallInter_px(slots);
    case KernelSet::kSsse3: return InstallInter_ssse3(slots);
    case KernelSet::kSse4: return InstallInter_sse4(slots);
    case KernelSet::kMovbe: InstallInter_sse4(slots); return InstallInter_movbe(slots);
    case KernelSet::kAvx2: return InstallInter_avx2(slots);
  }
}

}  // namespace H265Enc
