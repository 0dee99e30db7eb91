// The generic forms of the inter kernels, which define their results.
#include <algorithm>
#include <type_traits>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/inter/filter_taps.h"
#include "h265/kernels/inter/forms.h"

namespace H265Enc {
namespace {

// Shift counts are reduced modulo 32, which keeps every count defined in C++: 33 acts as 1.
constexpr int kShiftMask = 31;

// `step` is the distance between the taps of one output.
template <typename Source, int kTaps>
void Interpolate(const Source* src, int srcPitch, int step, int16_t* dst, int dstPitch, const int16_t (&taps)[kTaps],
                 int width, int height, int shift, int offset) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Only the low 16 bits of the offset take part, with their sign: 65568 acts as 32, and 32768
      // as -32768.
      int sum = static_cast<int16_t>(offset);
      for (int k = 0; k < kTaps; ++k) sum += taps[k] * src[y * srcPitch + x + k * step];
      if constexpr (sizeof(Source) == 1) {
        // The taps alone keep the sum of 8-bit samples within -6120..22440 (255 times -24 and 88),
        // so only a large offset can make it wrap here.
        sum = static_cast<int16_t>(sum) >> (shift & kShiftMask);
      } else {
        // The sum of 16-bit values stays in 32 bits until after the shift, and only then
        // saturates. Clamping earlier would change results that the shift brings back into range.
        sum = std::clamp(sum >> (shift & kShiftMask), INT16_MIN, INT16_MAX);
      }
      dst[y * dstPitch + x] = static_cast<int16_t>(sum);
    }
  }
}

template <typename Source>
void LumaHor(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
             int offset) {
  Interpolate(src, srcPitch, 1, dst, dstPitch, kLumaFilterTaps[frac], width, height, shift, offset);
}

template <typename Source>
void ChromaHor(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
               int offset, PlaneKind planeKind) {
  // U and V alternate, so a step of 2 keeps each output on samples of its own component.
  const int step = planeKind == PlaneKind::kInterleaved ? 2 : 1;
  Interpolate(src, srcPitch, step, dst, dstPitch, kChromaFilterTaps[frac], width, height, shift, offset);
}

template <typename Source, int kTaps>
void Ver(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
         int offset) {
  // The taps lie one row apart, so U and V never mix and no plane kind is needed.
  Interpolate(src, srcPitch, srcPitch, dst, dstPitch, FilterTaps<kTaps>(frac), width, height, shift, offset);
}

// Fills a block with value(x, y), clipped to the bit depth.
template <typename Sample>
void WriteClipped(Sample* dst, int pitch, int width, int height, int bitDepth, auto value) {
  // The clamp has to come before the narrowing cast: an 8-bit 256 would otherwise turn into 0
  // instead of 255.
  const int maximum = MaxSample(bitDepth);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dst[y * pitch + x] = static_cast<Sample>(std::clamp<int>(value(x, y), 0, maximum));
  }
}

template <typename Sample, typename... Depth>
void WriteClip(const int16_t* a, int pitchA, Sample* dst, int dstPitch, int width, int height, Depth... depth) {
  WriteClipped(dst, dstPitch, width, height, BitDepth(depth...), [=](int x, int y) { return a[y * pitchA + x]; });
}

template <typename Other, typename Sample, typename... Depth>
void Average(const int16_t* a, int pitchA, const Other* b, int pitchB, Sample* dst, int dstPitch, int width, int height,
             Depth... depth) {
  // For 8 bits the scale is 6. With a = 6400, which stands for 100, and a sample b = 110, the
  // result is (6400 + 7040 + 64) >> 7 = 105.
  const int scale = kIntermediateBits - BitDepth(depth...);
  // The signedness of `b` tells what it holds: int16_t values already have the intermediate
  // precision, while unsigned samples must first be shifted up to it.
  const int scaleB = std::is_signed_v<Other> ? 0 : scale;
  WriteClipped(dst, dstPitch, width, height, BitDepth(depth...), [=](int x, int y) {
    return (a[y * pitchA + x] + (b[y * pitchB + x] << scaleB) + (1 << scale)) >> (scale + 1);
  });
}

// U and V share the chroma plane, and `x` already selects between them by its parity, so
// components 1 and 2 read alike.
int ValueAt(const BlockPlanes<const int16_t>& src, int component, int x, int y) {
  return component == 0 ? src.luma[y * src.lumaPitch + x] : src.chroma[y * src.chromaPitch + x];
}

// Fills both planes with value(component, x, y).
template <typename Sample, typename... Depth>
void WritePlanes(const BlockPlanes<Sample>& dst, int width, int height, auto value, Depth... depth) {
  if (!IsHandledDepth(depth...)) return;
  WriteClipped(dst.luma, dst.lumaPitch, width, height, BitDepth(depth...),
               [=](int x, int y) { return value(0, x, y); });
  // An odd width loses its last chroma column, so U and V stay paired. Even columns take the
  // weights of component 1 (U), odd ones those of component 2 (V).
  WriteClipped(dst.chroma, dst.chromaPitch, width & ~1, height / 2, BitDepth(depth...),
               [=](int x, int y) { return value(1 + x % 2, x, y); });
}

// Weighted sums are formed in 64 bits and wrap to 32, as they do in a vector lane.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

template <typename Sample, typename... Depth>
void WeightedUni(const BlockPlanes<const int16_t>& src, const BlockPlanes<Sample>& dst, int width, int height,
                 const UniWeights& weights, Depth... depth) {
  const auto value = [&](int c, int x, int y) {
    // The offset is added after the shift and so counts in output steps: a value of 6400 with
    // weight 1, rnd 32, shift 6 and offset 5 gives 100 + 5 = 105.
    const int32_t sum = Wrap(int64_t{ValueAt(src, c, x, y)} * weights.weight[c] + weights.rnd[c]);
    return Wrap(int64_t{sum >> (weights.shift[c] & kShiftMask)} + weights.offset[c]);
  };
  WritePlanes(dst, width, height, value, depth...);
}

template <typename Sample, typename... Depth>
void WeightedBi(const BlockPlanes<const int16_t>& src0, const BlockPlanes<const int16_t>& src1,
                const BlockPlanes<Sample>& dst, int width, int height, const BiWeights& weights, Depth... depth) {
  const auto value = [&](int c, int x, int y) {
    // Two products of -32768 by -32768 add up to 2^31, one more than 32 bits can hold. The 64-bit
    // sum keeps that defined, and `Wrap` turns it into -2^31. With no separate offset here,
    // whatever is to be added must already be in `rnd`, scaled for the shift.
    const int32_t sum = Wrap(int64_t{ValueAt(src0, c, x, y)} * weights.weight0[c] +
                             int64_t{ValueAt(src1, c, x, y)} * weights.weight1[c] + weights.rnd[c]);
    return sum >> (weights.shift[c] & kShiftMask);
  };
  WritePlanes(dst, width, height, value, depth...);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallInter_px, InterKernels, ZVX_INTER_FORMS, px)

}  // namespace H265Enc
