// The forms of the SAD primitives.
#pragma once

#include "primitives/forms/level.h"
#include "primitives/forms/vector.h"
#include "primitives/sad.h"

namespace {

// The rounded mean of a reference sample and the neighbours that the mode names. Counting a sample twice in place of an
// unnamed neighbour leaves the mean as it is.
template <opxSadMode kMode>
int ReferenceSample(const uint8_t* ref, ptrdiff_t step) {
  // An unnamed neighbour gets offset 0, so a sample that is already in the sum is counted again.
  // With OPX_SAD_HALF_DOWN and the samples 10 and 13, the sum is 10 + 10 + 13 + 13 + 2 = 48 and
  // the result 12, the same as _mm_avg_epu8 gives in ReferenceRow.
  const ptrdiff_t below = kMode & OPX_SAD_HALF_DOWN ? step : 0;
  const ptrdiff_t right = kMode & OPX_SAD_HALF_RIGHT ? 1 : 0;
  return (ref[0] + ref[right] + ref[below] + ref[below + right] + 2) >> 2;
}

// A mean of means would round twice, so the four samples are summed in 16 bits.
inline __m128i MeanOfFour(const __m128i (&samples)[4]) {
  // Each lane starts with the rounding term 2. Four samples of 255 bring it to 1022, and the shift
  // by 2 takes that back to 255, so neither the sums nor the final pack can overflow. Averaging 1,
  // 0, 0, 0 in pairs would give 1, where the rounded mean is 0.
  __m128i low = _mm_set1_epi16(2), high = low;
  for (const __m128i bytes : samples) {
    low = _mm_add_epi16(low, _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    high = _mm_add_epi16(high, _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
  }
  return _mm_packus_epi16(_mm_srli_epi16(low, 2), _mm_srli_epi16(high, 2));
}

// Must round exactly as ReferenceSample does, or the levels would disagree. The modes that go
// right read one byte past kWidth, and those that go down read the next row, so the last row of a
// block needs one more below it. Register bytes beyond kWidth stay 0 in each mode and add nothing
// to the SAD.
template <int kWidth, opxSadMode kMode>
__m128i ReferenceRow(const uint8_t* ref, ptrdiff_t step) {
  const auto at = [ref](ptrdiff_t offset) { return LoadLow<kWidth>(ref + offset); };
  switch (kMode) {
    case OPX_SAD_WHOLE: return at(0);
    case OPX_SAD_HALF_DOWN: return _mm_avg_epu8(at(0), at(step));
    case OPX_SAD_HALF_RIGHT: return _mm_avg_epu8(at(0), at(1));
    default: return MeanOfFour({at(0), at(1), at(step), at(step + 1)});
  }
}

template <int kWidth, int kHeight, opxSadMode kMode>
int32_t Sad(const uint8_t* src, ptrdiff_t srcStep, const uint8_t* ref, ptrdiff_t refStep) {
  if constexpr (kGeneric) {
    int32_t sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int difference = src[y * srcStep + x] - ReferenceSample<kMode>(ref + y * refStep + x, refStep);
        sum += difference < 0 ? -difference : difference;
      }
    }
    return sum;
  } else {
    __m128i sums = _mm_setzero_si128();
    for (int y = 0; y < kHeight; ++y) {
      const __m128i reference = ReferenceRow<kWidth, kMode>(ref + y * refStep, refStep);
      // _mm_sad_epu8 leaves one sum in each 64-bit half. A row adds at most 8 * 255 = 2040 to a
      // half, so 32-bit additions have ample room.
      sums = _mm_add_epi32(sums, _mm_sad_epu8(LoadLow<kWidth>(src + y * srcStep), reference));
    }
    // Folds the upper half's sum onto the lower one.
    return _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums)));
  }
}

template <int kWidth, int kHeight>
opxStatus HalfSad(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad,
                  int32_t mode) {
  constexpr int32_t kIgnoredBits = 3;
  if (!src || !ref || !sad) return OPX_E_NULL_POINTER;
  // The two lowest bits are cleared before the choice, so a mode of 5 is handled as 4. An unknown
  // mode returns without writing *sad.
  switch (mode & ~kIgnoredBits) {
    case OPX_SAD_WHOLE: *sad = Sad<kWidth, kHeight, OPX_SAD_WHOLE>(src, srcStep, ref, refStep); break;
    case OPX_SAD_HALF_DOWN: *sad = Sad<kWidth, kHeight, OPX_SAD_HALF_DOWN>(src, srcStep, ref, refStep); break;
    case OPX_SAD_HALF_RIGHT: *sad = Sad<kWidth, kHeight, OPX_SAD_HALF_RIGHT>(src, srcStep, ref, refStep); break;
    case OPX_SAD_HALF_BOTH: *sad = Sad<kWidth, kHeight, OPX_SAD_HALF_BOTH>(src, srcStep, ref, refStep); break;
    default: return OPX_E_BAD_SAD_MODE;
  }
  return OPX_OK;
}

// The unnamed last parameter keeps the signature equal to that of HalfSad, so that OPX_DEFINE_SAD
// can call either body. Its value has no effect.
template <int kWidth, int kHeight>
opxStatus PlainSad(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad, int32_t) {
  if (!src || !ref || !sad) return OPX_E_NULL_POINTER;
  *sad = Sad<kWidth, kHeight, OPX_SAD_WHOLE>(src, srcStep, ref, refStep);
  return OPX_OK;
}

}  // namespace

#define OPX_DEFINE_SAD(name, Body, width, height)                                                        \
  opxStatus name(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* sad, \
                 int32_t mode) {                                                                         \
    return Body<width, height>(src, srcStep, ref, refStep, sad, mode);                                   \
  }

OPX_DEFINE_SAD(OPX_FORM(opxiSadHalf16x8_8u), HalfSad, 16, 8)
OPX_DEFINE_SAD(OPX_FORM(opxiSadHalf16x16_8u), HalfSad, 16, 16)

// Rows this narrow gain nothing from the later levels.
#ifndef __SSE4_1__
OPX_DEFINE_SAD(OPX_FORM(opxiSad4x8_8u), PlainSad, 4, 8)
OPX_DEFINE_SAD(OPX_FORM(opxiSad8x16_8u), PlainSad, 8, 16)
OPX_DEFINE_SAD(OPX_FORM(opxiSad8x4_8u), PlainSad, 8, 4)
#endif
