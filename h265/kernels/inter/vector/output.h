// The vector forms of the stages that turn 16-bit intermediates into prediction samples.
#pragma once

#include <type_traits>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/inter/filter_taps.h"
#include "h265/kernels/inter/vector/strips.h"

namespace H265Enc::Simd {
namespace {

// `kCount` values, each in a 16-bit lane.
template <int kCount, typename T>
auto LoadValues(Columns<kCount>, const T* from) {
  if constexpr (sizeof(T) == 1) return LoadWidened<kCount>(from);
  if constexpr (sizeof(T) == 2) return Load<2 * kCount>(from);
}

// Stores `kCount` samples, clipped. values(Columns<n>, x) gives n of them from the x-th on, in 16-bit lanes.
template <int kCount>
void StoreClipped(uint8_t* to, auto values) {
  if constexpr (kCount <= 8) {
    const __m128i all = values(Columns<kCount>{}, 0);
    Store<kCount>(to, PackUnsigned16(all, all));
  } else if constexpr (kCount == kWidestBytes) {
    constexpr Columns<kCount / 2> kHalf;
    Store<kCount>(to, PackInOrder(values(kHalf, 0), values(kHalf, kCount / 2)));
  } else {
    ZVX_IF_AVX2(const __m256i all = values(Columns<kCount>{}, 0);
                Store<kCount>(to, PackUnsigned16(LowHalf(all), HighHalf(all)));)
  }
}

template <int kCount>
void StoreClipped(uint16_t* to, auto values, int bitDepth) {
  Store<2 * kCount>(to, Clip16(values(Columns<kCount>{}, 0), MaxSample(bitDepth)));
}

// Fills a block of even width with values(Columns<n>, x, y), clipped.
template <typename Sample>
void WriteClipped(Sample* dst, ptrdiff_t pitch, int width, int height, auto values, auto... depth) {
  if (!IsHandledDepth(depth...)) return;
  ForEachStrip<kWidestBytes / sizeof(Sample), 2>(width, [&]<int kCount>(Columns<kCount>, ptrdiff_t left) {
#pragma GCC unroll 2
    for (ptrdiff_t y = 0; y < height; ++y) {
      const auto row = [&](auto columns, int x) { return values(columns, left + x, y); };
      StoreClipped<kCount>(dst + y * pitch + left, row, depth...);
    }
  });
}

constexpr bool IsPredictionWidth(int width) {
  return width % 8 == 0 || width == 4 || width == 12 || width == 2 || width == 6;
}

template <typename Sample>
void WriteClip(const int16_t* a, int pitchA, Sample* dst, int dstPitch, int width, int height, auto... depth) {
  const auto values = [=](auto columns, ptrdiff_t x, ptrdiff_t y) { return LoadValues(columns, a + y * pitchA + x); };
  if (IsPredictionWidth(width)) WriteClipped(dst, dstPitch, width, height, values, depth...);
}

// The two predictions are added first: a sum that saturates would be clipped anyway, and the rounding multiply keeps
// the bit that adding the offset could carry out of a lane.
template <typename Other, typename Sample>
void Average(const int16_t* a, int pitchA, const Other* b, int pitchB, Sample* dst, int dstPitch, int width, int height,
             auto... depth) {
  if (!IsPredictionWidth(width)) return;
  if constexpr (std::is_signed_v<Other>) {
    // A uni-prediction averages a block with itself, and (2a + 2r) >> (s + 1) is (a + r) >> s, from one load.
    if (a == b && pitchA == pitchB) {
      const auto halves = [=](auto columns, ptrdiff_t x, ptrdiff_t y) {
        return RoundShift16(LoadValues(columns, a + y * pitchA + x), kIntermediateBits - BitDepth(depth...));
      };
      return WriteClipped(dst, dstPitch, width, height, halves, depth...);
    }
  }
  const auto values = [=](auto columns, ptrdiff_t x, ptrdiff_t y) {
    auto other = LoadValues(columns, b + y * pitchB + x);
    if constexpr (std::is_unsigned_v<Other>) other = ShiftLeft16(other, kIntermediateBits - BitDepth(depth...));
    const auto sum = AddSaturated16(LoadValues(columns, a + y * pitchA + x), other);
    return RoundShift16(sum, kIntermediateBits + 1 - BitDepth(depth...));
  };
  WriteClipped(dst, dstPitch, width, height, values, depth...);
}

}  // namespace
}  // namespace H265Enc::Simd
