// The edge indices of a vector of samples.
#pragma once

#include "h265/kernels/filter/filter.h"
#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

// Between unsigned samples and signed bytes of the same order, which the compares and saturating adds need.
inline __m128i FlipSignBits(__m128i bytes) { return bytes ^ _mm_set1_epi8(INT8_MIN); }

// The edge index of each sample c between its neighbours a and b, in lanes of the sample's size.
template <typename Sample>
__m128i EdgeIndices(__m128i a, __m128i c, __m128i b) {
  if constexpr (sizeof(Sample) == 1) {
    const auto sign = [centre = FlipSignBits(c)](__m128i other) {
      return _mm_sub_epi8(_mm_cmplt_epi8(centre, FlipSignBits(other)), _mm_cmpgt_epi8(centre, FlipSignBits(other)));
    };
    return _mm_add_epi8(_mm_add_epi8(sign(a), sign(b)), _mm_set1_epi8(kSaoFlatEdgeIndex));
  } else {
    const auto sign = [c](__m128i other) { return _mm_sign_epi16(_mm_set1_epi16(1), Sub16(c, other)); };
    return Add16(Add16(sign(a), sign(b)), _mm_set1_epi16(kSaoFlatEdgeIndex));
  }
}

}  // namespace
}  // namespace H265Enc::Simd
