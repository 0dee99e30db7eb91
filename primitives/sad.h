// Sums of absolute differences against a reference at a whole or half-sample position. They have tables of forms by
// `opxCpuClass` but no entry points: the encoder measures distortion with its own kernels. Sizes are width x height.
#pragma once

#include <cstdint>

#include "primitives/cpu.h"
#include "primitives/types.h"

// A half-sample position takes the rounded mean of its neighbours, and so reads one more row, column or both.
enum opxSadMode : int32_t {
  OPX_SAD_WHOLE = 0,
  OPX_SAD_HALF_DOWN = 4,
  OPX_SAD_HALF_RIGHT = 8,
  OPX_SAD_HALF_BOTH = 12,
};

// The plain families ignore `mode`; the half-sample ones ignore its two low bits and reject it outside 0 to 15.
using opxSadForm = opxStatus(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad,
                             int32_t mode);

#define OPX_DECLARE_PLAIN_SAD(name)                                                                                   \
  opxSadForm name##_px, name##_sse2, name##_ssse3;                                                                    \
  inline constexpr opxSadForm* name##_forms[OPX_CLASS_COUNT] = {name##_px,   name##_sse2, name##_ssse3, name##_ssse3, \
                                                                name##_sse2, name##_sse2, name##_sse2}

#define OPX_DECLARE_HALF_SAD(name, movbeLevel)                                                                \
  opxSadForm name##_px, name##_sse2, name##_ssse3, name##_##movbeLevel, name##_sse4, name##_avx, name##_avx2; \
  inline constexpr opxSadForm* name##_forms[OPX_CLASS_COUNT] = {                                              \
      name##_px, name##_sse2, name##_ssse3, name##_##movbeLevel, name##_sse4, name##_avx, name##_avx2}

OPX_DECLARE_PLAIN_SAD(opxiSad4x8_8u);
OPX_DECLARE_PLAIN_SAD(opxiSad8x16_8u);
OPX_DECLARE_PLAIN_SAD(opxiSad8x4_8u);
OPX_DECLARE_HALF_SAD(opxiSadHalf16x8_8u, ssse3);
OPX_DECLARE_HALF_SAD(opxiSadHalf16x16_8u, movbe);

// One 8 x 8 kernel for each mode, without tests and in no table.
using opxSadKernel = void(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad);
opxSadKernel opxSad8x8_8u_sse2, opxSadHalfDown8x8_8u_sse2, opxSadHalfRight8x8_8u_sse2, opxSadHalfBoth8x8_8u_sse2;
