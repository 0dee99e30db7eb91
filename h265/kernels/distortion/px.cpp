// The generic forms of the distortion kernels, which define every slot's result.
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

#include "h265/kernels/distortion/forms.h"
#include "h265/kernels/distortion/gradient.h"

namespace H265Enc {
namespace {

// Pitches count samples, not bytes. Both sample types promote to int before the subtraction, so a
// difference cannot wrap, and an empty block gives 0.
template <typename Sample>
int Sad(const Sample* a, ptrdiff_t pitchA, const Sample* b, ptrdiff_t pitchB, int width, int height) {
  int sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sum += std::abs(a[y * pitchA + x] - b[y * pitchB + x]);
  }
  return sum;
}

template <int kWidth, int kHeight>
int SadPitched(const uint8_t* a, const uint8_t* b, int pitchA, int pitchB) {
  return Sad(a, pitchA, b, pitchB, kWidth, kHeight);
}

template <int kWidth, int kHeight>
int SadFixed(const uint8_t* a, const uint8_t* b, int pitchA) {
  return SadPitched<kWidth, kHeight>(a, b, pitchA, kSadFixedPitch);
}

void SadX3(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2,
           int refPitch, int width, int height, int out[3]) {
  for (const uint8_t* ref : {ref0, ref1, ref2}) *out++ = Sad(src, srcPitch, ref, refPitch, width, height);
}

void SadX4(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2,
           const uint8_t* ref3, int refPitch, int width, int height, int out[4]) {
  for (const uint8_t* ref : {ref0, ref1, ref2, ref3}) *out++ = Sad(src, srcPitch, ref, refPitch, width, height);
}

// Samples are compared as signed values, so one of 0x8000 or more counts as negative: 32767
// against 32768 differs by 65535, not 1. Below 0x8000 the result equals the unsigned one.
int Sad16u(const uint16_t* a, int pitchA, const uint16_t* b, int pitchB, int width, int height) {
  return Sad(reinterpret_cast<const int16_t*>(a), pitchA, reinterpret_cast<const int16_t*>(b), pitchB, width, height);
}

// The Hadamard transform, in place, of `kSize` values that lie `kStride` apart.
template <int kSize, int kStride>
void Hadamard(int* values) {
  // Each level replaces the two halves by their sums and differences, then transforms each half
  // alone, so the size must be a power of two. The values 1, 2, 3, 4 become 4, 6, -2, -2 and then
  // 10, -2, -4, 0.
  if constexpr (kSize > 1) {
    int* const upper = values + kSize / 2 * kStride;
    for (int i = 0; i < kSize / 2 * kStride; i += kStride) {
      // The sum is held back because the next line still needs the old lower value.
      const int sum = values[i] + upper[i];
      upper[i] = values[i] - upper[i];
      values[i] = sum;
    }
    Hadamard<kSize / 2, kStride>(values);
    Hadamard<kSize / 2, kStride>(upper);
  }
}

// The sum is left unscaled. A 4x4 difference of 1 everywhere gives a single coefficient of 16, and
// a difference of 1 in one sample gives sixteen of magnitude 1, so both return 16.
template <int kSize>
int Satd(const uint8_t* a, ptrdiff_t pitchA, const uint8_t* b, ptrdiff_t pitchB) {
  int block[kSize * kSize];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) block[y * kSize + x] = a[y * pitchA + x] - b[y * pitchB + x];
    Hadamard<kSize, 1>(block + y * kSize);
  }
  // Columns can start only after every row is filled in and transformed. A stride of one row lets
  // the same routine run down each column in place.
  for (int x = 0; x < kSize; ++x) Hadamard<kSize, kSize>(block + x);
  int sum = 0;
  for (const int coefficient : block) sum += std::abs(coefficient);
  return sum;
}

int Satd4x4(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB) { return Satd<4>(a, pitchA, b, pitchB); }

int Satd8x8(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB) { return Satd<8>(a, pitchA, b, pitchB); }

// The two blocks lie side by side, and the left one's result comes first.
void Satd4x4Pair(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int out[2]) {
  out[0] = Satd4x4(a, pitchA, b, pitchB);
  out[1] = Satd4x4(a + 4, pitchA, b + 4, pitchB);
}

void Satd8x8Pair(const uint8_t* a, int pitchA, const uint8_t* b, int pitchB, int out[2]) {
  out[0] = Satd8x8(a, pitchA, b, pitchB);
  out[1] = Satd8x8(a + 8, pitchA, b + 8, pitchB);
}

void AnalyzeGradient(const uint8_t* plane, uint16_t* histograms4x4, uint16_t* histograms8x8, int width, int height,
                     int pitch) {
  // The scalar analysis is passed for inner blocks too, so every block takes the same path. Note
  // that the pitch comes before the size in the plane but after it in the parameters.
  Gradient::AnalyzePlane({plane, pitch, width, height}, Gradient::AnalyzeBlock, Gradient::MergeHistograms,
                         histograms4x4, histograms8x8);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallDistortion_px, DistortionKernels, ZVX_DISTORTION_FORMS, px)

}  // namespace H265Enc
