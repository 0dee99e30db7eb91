/*
 * Fills the transform slots for a kernel set, and picks one of two dequantisers on each call.
 */
#include "h265/kernels/transform/transform.h"

#include <utility>

#include "h265/kernels/transform/forms.h"

namespace H265Enc {

void InstallTransformKernels(TransformKernels& slots, KernelSet set) {
  // Later installers overwrite earlier slots, so the order must rise; quantisation has no SSSE3
  // form and keeps the generic one there.
  InstallTransform_px(slots);
  if (set >= KernelSet::kSsse3) InstallTransform_ssse3(slots);
  if (set >= KernelSet::kSse4) InstallTransform_sse4(slots);
  if (set >= KernelSet::kAvx2) InstallTransform_avx2(slots);
}

void QuantInv(const int16_t* levels, int16_t* coeffs, int count, int scale, int offset, int shift) {
  // This holds for every block of 8-bit video.
  if (count % kQuantGroup == 0 && std::in_range<int16_t>(scale) && std::in_range<int16_t>(offset)) {
    // The vector form handles whole groups of 16: a count of 20 would make it touch 32 values.
    QuantInv_sse2(levels, coeffs, count, static_cast<int16_t>(scale), static_cast<int16_t>(offset), shift);
  } else {
    QuantInv_px(levels, coeffs, count, scale, offset, shift);
  }
}

}  // namespace H265Enc
