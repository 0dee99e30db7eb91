// The processor forms behind the primitives. Each is written once, in forms/, and compiled for every instruction level
// under that level's suffix. All forms of a primitive test their arguments alike and write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "primitives/copy.h"
#include "primitives/cpu.h"
#include "primitives/expand_plane.h"
#include "primitives/fill.h"
#include "primitives/transpose.h"

// Declares the six forms of a primitive and `name_forms`, the table of them by `opxCpuClass`.
#define OPX_DECLARE_FORMS(Signature, name)                                                                           \
  Signature name##_px, name##_sse2, name##_ssse3, name##_sse4, name##_avx, name##_avx2;                              \
  inline constexpr Signature* name##_forms[OPX_CLASS_COUNT] = {name##_px,   name##_sse2, name##_ssse3, name##_ssse3, \
                                                               name##_sse4, name##_avx,  name##_avx2}

OPX_DECLARE_FORMS(decltype(opxsCopy_8u), opxsCopy_8u);
OPX_DECLARE_FORMS(decltype(opxsZero_8u), opxsZero_8u);
OPX_DECLARE_FORMS(decltype(opxsSet_16s), opxsSet_16s);
OPX_DECLARE_FORMS(decltype(opxiCopy_8u_C1R), opxiCopy_8u_C1R);
OPX_DECLARE_FORMS(decltype(opxiCopy_16s_C1R), opxiCopy_16s_C1R);
OPX_DECLARE_FORMS(decltype(opxiCopyManaged), opxiCopyManaged);
OPX_DECLARE_FORMS(decltype(opxiExpandPlane_8u_C1IR), opxiExpandPlane_8u_C1IR);
OPX_DECLARE_FORMS(decltype(opxiTranspose_8u_C1R), opxiTranspose_8u_C1R);

// The rest has no entry point.

using opxCopy16sForm = opxStatus(const int16_t* src, int16_t* dst, int32_t length);
OPX_DECLARE_FORMS(opxCopy16sForm, opxsCopy_16s);

struct opxOword {
  uint64_t low, high;
};

// Stores `value` `count` times, without tests.
template <typename Element>
using opxFillKernel = void(Element value, Element* dst, size_t count);
opxFillKernel<uint8_t> opxSetBytes_avx, opxSetBytes_avx2;
opxFillKernel<uint32_t> opxSetDwords_sse2, opxSetDwords_ssse3, opxSetDwords_sse4, opxSetDwords_avx, opxSetDwords_avx2;
opxFillKernel<uint64_t> opxSetQwords_sse2, opxSetQwords_ssse3, opxSetQwords_sse4;
opxFillKernel<opxOword> opxSetOwords_sse2, opxSetOwords_ssse3, opxSetOwords_sse4;
