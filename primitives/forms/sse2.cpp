// The SSE2 forms of the primitives.
#define OPX_LEVEL sse2
#define OPX_LEVEL_CLASS OPX_CLASS_SSE2

#include "primitives/forms/all.h"
#include "primitives/forms/element_fills.h"

// These return no status and do not test their pointers, so the caller must pass valid ones. The
// half-sample modes also read a ninth row, a ninth column or both from the reference.
#define OPX_DEFINE_SAD_8X8(name, mode)                                                                \
  void name(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad) { \
    *sad = Sad<8, 8, mode>(src, srcStep, ref, refStep);                                               \
  }

OPX_DEFINE_SAD_8X8(opxSad8x8_8u_sse2, OPX_SAD_WHOLE)
OPX_DEFINE_SAD_8X8(opxSadHalfDown8x8_8u_sse2, OPX_SAD_HALF_DOWN)
OPX_DEFINE_SAD_8X8(opxSadHalfRight8x8_8u_sse2, OPX_SAD_HALF_RIGHT)
OPX_DEFINE_SAD_8X8(opxSadHalfBoth8x8_8u_sse2, OPX_SAD_HALF_BOTH)
