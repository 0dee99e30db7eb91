// The small sample loops that lie outside the kernel table. They use SSE2, which every supported processor has; the
// forms named `_px` are their plain definitions, which the tests hold them to. Widths count bytes and are those of
// prediction blocks; residuals are square and lie in rows without gaps.
//
// The loops that the transform trials and the inter decision run on every block are defined here and always inlined:
// on a small block a call costs about as much as the work, and would take the views, which are larger than two
// registers, through memory. The others are in `block_ops_sse2.cpp`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "h265/kernels/simd.h"
#include "h265/src/ctu/samples.h"

namespace H265Enc {

namespace detail {
void CopyRows(const uint8_t* from, int fromPitch, uint8_t* to, int toPitch, int width, int height);
}

// Passes on what the loop reads of the views, which then stays in registers.
inline void CopyBlock(ConstBlockView from, BlockView to, int width, int height) {
  detail::CopyRows(from.data, from.pitch, to.data, to.pitch, width, height);
}

// Copies a square block's luma, and its chroma on request.
inline void CopyPlanes(ConstPlanesView from, PlanesView to, int size, bool withChroma) {
  CopyBlock(from.luma, to.luma, size, size);
  if (withChroma) CopyBlock(from.chroma, to.chroma, size, size / 2);
}

// (a + b + 1) >> 1.
void AverageBlocks(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height);
void AverageBlocks_px(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height);

// The height is even.
int MaxValue(PlaneView<const int16_t> block, int width, int height);
int MaxValue_px(PlaneView<const int16_t> block, int width, int height);

// The plain definitions of the inlined loops below.
int SumSquaredError_px(ConstBlockView a, ConstBlockView b, int width, int height);
void SubtractLuma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size);
void SubtractChroma_px(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV,
                       int size);
void AddChroma_px(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to,
                  int size);

// As in `simd.h`, an unnamed namespace gives each file its own copies, compiled for SSE2 as every file is.
namespace {

// Calls `work` with the one of `kWidths` that equals `width`, as a compile-time constant.
template <int... kWidths, typename Work>
ZVX_INLINE void WithWidth(int width, Work work) {
  (void)((width == kWidths && (work(std::integral_constant<int, kWidths>{}), true)) || ...);
}

// Blocks are walked in steps of 16 samples: part of a row, or as many whole rows as it takes.
template <int kWidth>
struct Steps {
  static constexpr int kColumns = std::min(kWidth, 16);
  static constexpr int kRows = 16 / kColumns;

  template <typename Step>
  ZVX_INLINE static void ForEach(int height, Step step) {
    for (int y = 0; y < height; y += kRows) {
      ZVX_UNROLL
      for (int x = 0; x < kWidth; x += kColumns) step(x, y);
    }
  }

  ZVX_INLINE static __m128i Read(ConstBlockView block, int x, int y) {
    const uint8_t* at = block.Row(y) + x;
    if constexpr (kColumns == 4) return Simd::Load4x4(at, block.pitch);
    if constexpr (kColumns == 8) return Simd::LoadPair<8>(at, at + block.pitch);
    if constexpr (kColumns == 16) return Simd::Load<16>(at);
  }

  ZVX_INLINE static void Write(BlockView block, int x, int y, __m128i samples) {
    static_assert(kColumns >= 8);
    Simd::Store<kColumns>(block.Row(y) + x, samples);
    if constexpr (kColumns == 8) Simd::Store<8>(block.Row(y + 1), Simd::InterleaveHigh64(samples, samples));
  }
};

ZVX_INLINE __m128i WidenLow(__m128i bytes) { return Simd::InterleaveLow8(bytes, __m128i{}); }
ZVX_INLINE __m128i WidenHigh(__m128i bytes) { return Simd::InterleaveHigh8(bytes, __m128i{}); }
ZVX_INLINE __m128i EvenBytes(__m128i bytes) { return _mm_and_si128(bytes, Simd::Splat16<__m128i>(0xFF)); }
ZVX_INLINE __m128i OddBytes(__m128i bytes) { return Simd::ShiftRightU16(bytes, 8); }

// `width` is a power of two up to 64, and the block has a multiple of 16 samples.
ZVX_INLINE int SumSquaredError(ConstBlockView a, ConstBlockView b, int width, int height) {
  using namespace Simd;
  __m128i sum{};
  WithWidth<8, 4, 16, 32, 64>(width, [&](auto kWidth) {
    using Walk = Steps<kWidth>;
    Walk::ForEach(height, [&](int x, int y) {
      const __m128i first = Walk::Read(a, x, y), second = Walk::Read(b, x, y);
      const __m128i error = _mm_or_si128(_mm_subs_epu8(first, second), _mm_subs_epu8(second, first));
      const __m128i even = EvenBytes(error), odd = OddBytes(error);
      sum = Add32(sum, Add32(MulAdd16(even, even), MulAdd16(odd, odd)));
    });
  });
  return Sum32(sum);
}

// `size` is 4, 8, 16 or 32.
ZVX_INLINE void SubtractLuma(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size) {
  using namespace Simd;
  WithWidth<8, 4, 16, 32>(size, [&](auto kSize) {
    using Walk = Steps<kSize>;
    Walk::ForEach(kSize, [&](int x, int y) {
      const __m128i actual = Walk::Read(source, x, y), predicted = Walk::Read(prediction, x, y);
      Store<16>(residual + y * kSize + x, Sub16(WidenLow(actual), WidenLow(predicted)));
      Store<16>(residual + y * kSize + x + 8, Sub16(WidenHigh(actual), WidenHigh(predicted)));
    });
  });
}

// The chroma forms take `size` x `size` interleaved pairs, `size` 4, 8 or 16.
ZVX_INLINE void SubtractChroma(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV,
                               int size) {
  using namespace Simd;
  WithWidth<4, 8, 16>(size, [&](auto kSize) {
    using Walk = Steps<2 * kSize>;
    Walk::ForEach(kSize, [&](int x, int y) {
      const __m128i actual = Walk::Read(source, x, y), predicted = Walk::Read(prediction, x, y);
      Store<16>(residualU + y * kSize + x / 2, Sub16(EvenBytes(actual), EvenBytes(predicted)));
      Store<16>(residualV + y * kSize + x / 2, Sub16(OddBytes(actual), OddBytes(predicted)));
    });
  });
}

ZVX_INLINE void AddChroma(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to,
                          int size) {
  using namespace Simd;
  WithWidth<4, 8, 16>(size, [&](auto kSize) {
    using Walk = Steps<2 * kSize>;
    Walk::ForEach(kSize, [&](int x, int y) {
      const __m128i predicted = Walk::Read(prediction, x, y);
      const __m128i u = Load<16>(residualU + y * kSize + x / 2), v = Load<16>(residualV + y * kSize + x / 2);
      Walk::Write(to, x, y,
                  PackUnsigned16(AddSaturated16(WidenLow(predicted), InterleaveLow16(u, v)),
                                 AddSaturated16(WidenHigh(predicted), InterleaveHigh16(u, v))));
    });
  });
}

}  // namespace
}  // namespace H265Enc
