// The forms of the one-dimensional copies.
#pragma once

#include "primitives/forms/runs.h"
#include "primitives/streaming.h"

namespace {

inline void OPX_FORM(opxCopyBytesRep)(const uint8_t* src, uint8_t* dst, size_t length) {
  asm volatile("rep movsb" : "+S"(src), "+D"(dst), "+c"(length) : : "memory");
}

inline void OPX_FORM(opxCopyBytes)(const uint8_t* src, uint8_t* dst, size_t length) {
  if (!kGeneric && length > opx::kNeverStreamedBytes &&
      opx::StreamsCopy(kClass, length - BytesToBoundary(dst, Xmm::kSize))) {
    StreamRunInStretches(src, dst, length);
    _mm_sfence();
  } else {
    CopyRun<WidestVector>(src, dst, length);
  }
}

template <typename Element>
opxStatus CopyElements(const Element* src, Element* dst, int32_t count) {
  constexpr size_t kMinStringMove = 32 * 1024;
  if (!src || !dst) return OPX_E_NULL_POINTER;
  if (count <= 0) return OPX_E_BAD_SIZE;
  if (src == dst) return OPX_OK;
  const auto* from = reinterpret_cast<const uint8_t*>(src);
  auto* to = reinterpret_cast<uint8_t*>(dst);
  const size_t length = count * sizeof(Element);
  if (kClass >= OPX_CLASS_AVX && length >= kMinStringMove) {
    OPX_FORM(opxCopyBytesRep)(from, to, length);
  } else {
    OPX_FORM(opxCopyBytes)(from, to, length);
  }
  return OPX_OK;
}

}  // namespace

opxStatus OPX_FORM(opxsCopy_8u)(const uint8_t* src, uint8_t* dst, int32_t length) {
  return CopyElements(src, dst, length);
}

opxStatus OPX_FORM(opxsCopy_16s)(const int16_t* src, int16_t* dst, int32_t length) {
  return CopyElements(src, dst, length);
}
