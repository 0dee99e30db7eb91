// The forms that the SSE4 and AVX2 levels both have beside their block SADs.
#pragma once

#include "h265/kernels/distortion/gradient_vector.h"
#include "h265/kernels/distortion/sad_vector.h"
#include "h265/kernels/distortion/satd_vector.h"

// Defines one external function per slot name, with the level pasted on as a suffix, each
// forwarding to whatever Simd and Gradient mean at the point of expansion, so both names must be
// in scope there. The functions are not inline, so within a namespace each level may be expanded
// in only one source file. SadX3 and SadX4 share one kernel: the length of the braced list of
// references sets how many sums land in out, and all references share refPitch. A line comment
// inside the body would swallow the lines after it, because the backslashes join them first.
#define ZVX_DEFINE_OTHER_DISTORTION_FORMS(level)                                                                      \
  void SadX3_##level(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2, \
                     int refPitch, int width, int height, int out[3]) {                                               \
    Simd::SadMulti(src, srcPitch, {ref0, ref1, ref2}, refPitch, width, height, out);                                  \
  }                                                                                                                   \
  void SadX4_##level(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2, \
                     const uint8_t* ref3, int refPitch, int width, int height, int out[4]) {                          \
    Simd::SadMulti(src, srcPitch, {ref0, ref1, ref2, ref3}, refPitch, width, height, out);                            \
  }                                                                                                                   \
  int Sad16u_##level(const uint16_t* a, int pitchA, const uint16_t* b, int pitchB, int width, int height) {           \
    return Simd::Sad16u(a, pitchA, b, pitchB, width, height);                                                         \
  }                                                                                                                   \
  int Satd4x4_##level(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB) {                                   \
    return Simd::Satd4x4(a, pitchA, b, pitchB);                                                                       \
  }                                                                                                                   \
  int Satd8x8_##level(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB) {                                   \
    return Simd::Satd8x8(a, pitchA, b, pitchB);                                                                       \
  }                                                                                                                   \
  void Satd4x4Pair_##level(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int out[2]) {                  \
    Simd::Satd4x4Pair(a, pitchA, b, pitchB, out);                                                                     \
  }                                                                                                                   \
  void Satd8x8Pair_##level(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int out[2]) {                  \
    Simd::Satd8x8Pair(a, pitchA, b, pitchB, out);                                                                     \
  }                                                                                                                   \
  void AnalyzeGradient8u_##level(const uint8_t* plane, uint16_t* histograms4x4, uint16_t* histograms8x8, int width,   \
                                 int height, int pitch) {                                                             \
    Gradient::AnalyzePlane({plane, width, height, pitch}, Gradient::AnalyzeInnerBlock, Gradient::MergeSaturating,     \
                           histograms4x4, histograms8x8);                                                             \
  }
