// The primitives' entry points. Each continues into the form of the current processor class.
#include "primitives/forms.h"

namespace {

opxCpuClass CurrentClass() { return opxCpuIndex.load(std::memory_order_relaxed); }

}  // namespace

opxStatus opxsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t length) {
  return opxsCopy_8u_forms[CurrentClass()](src, dst, length);
}

opxStatus opxsZero_8u(uint8_t* dst, int32_t length) { return opxsZero_8u_forms[CurrentClass()](dst, length); }

opxStatus opxsSet_16s(int16_t value, int16_t* dst, int32_t length) {
  return opxsSet_16s_forms[CurrentClass()](value, dst, length);
}

opxStatus opxiCopy_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size) {
  return opxiCopy_8u_C1R_forms[CurrentClass()](src, srcStep, dst, dstStep, size);
}

opxStatus opxiCopy_16s_C1R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, opxSize size) {
  return opxiCopy_16s_C1R_forms[CurrentClass()](src, srcStep, dst, dstStep, size);
}

opxStatus opxiCopyManaged(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size,
                          uint32_t flags) {
  return opxiCopyManaged_forms[CurrentClass()](src, srcStep, dst, dstStep, size, flags);
}

opxStatus opxiExpandPlane_8u_C1IR(uint8_t* src, int32_t width, int32_t height, int32_t step, int32_t border,
                                  opxPlaneLayout layout) {
  return opxiExpandPlane_8u_C1IR_forms[CurrentClass()](src, width, height, step, border, layout);
}

opxStatus opxiTranspose_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size) {
  return opxiTranspose_8u_C1R_forms[CurrentClass()](src, srcStep, dst, dstStep, size);
}
