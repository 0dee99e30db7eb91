#include "h265/kernels/transform/transform.h"

#include "h265/kernels/transform/forms.h"

namespace H265Enc {

void InstallTransformKernels(TransformKernels& slots, KernelSet set) {
  InstallTransformKernels_px(slots);
  switch (set) {
    case KernelSet::kGeneric: break;
    case KernelSet::kSsse3: InstallTransformKernels_ssse3(slots); break;
    case KernelSet::kSse4:
    case KernelSet::kMovbe: InstallTransformKernels_sse4(slots); break;
    case KernelSet::kAvx2: InstallTransformKernels_avx2(slots); break;
  }
}

}  // namespace H265Enc
