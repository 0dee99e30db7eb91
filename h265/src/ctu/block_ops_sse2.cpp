// The loops of `block_ops.h` that the encoder runs, in SSE2.
#include "h265/src/ctu/block_ops.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "h265/kernels/simd.h"

namespace H265Enc {
namespace {

using namespace Simd;

// Calls `work` with the one of `kWidths` that equals `width`, as a compile-time constant.
template <int... kWidths, typename Work>
ZVX_INLINE void WithWidth(int width, Work work) {
  (void)((width == kWidths && (work(std::integral_constant<int, kWidths>{}), true)) || ...);
}

template <typename Work>
ZVX_INLINE void WithPredictionWidth(int width, Work work) {
  WithWidth<8, 16, 32, 4, 64, 12, 24, 48>(width, work);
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
    if constexpr (kColumns == 4) return Load4x4(at, block.pitch);
    if constexpr (kColumns == 8) return LoadPair<8>(at, at + block.pitch);
    if constexpr (kColumns == 16) return Load<16>(at);
  }

  ZVX_INLINE static void Write(BlockView block, int x, int y, __m128i samples) {
    static_assert(kColumns >= 8);
    Store<kColumns>(block.Row(y) + x, samples);
    if constexpr (kColumns == 8) Store<8>(block.Row(y + 1), InterleaveHigh64(samples, samples));
  }
};

ZVX_INLINE __m128i WidenLow(__m128i bytes) { return InterleaveLow8(bytes, __m128i{}); }
ZVX_INLINE __m128i WidenHigh(__m128i bytes) { return InterleaveHigh8(bytes, __m128i{}); }
ZVX_INLINE __m128i EvenBytes(__m128i bytes) { return _mm_and_si128(bytes, Splat16<__m128i>(0xFF)); }
ZVX_INLINE __m128i OddBytes(__m128i bytes) { return ShiftRightU16(bytes, 8); }

}  // namespace

void CopyBlock(ConstBlockView from, BlockView to, int width, int height) {
  WithPredictionWidth(width, [&](auto kWidth) {
    for (int y = 0; y < height; y += 2) {
      std::memcpy(to.Row(y), from.Row(y), kWidth);
      std::memcpy(to.Row(y + 1), from.Row(y + 1), kWidth);
    }
  });
}

void CopyPlanes(ConstPlanesView from, PlanesView to, int size, bool withChroma) {
  CopyBlock(from.luma, to.luma, size, size);
  if (withChroma) CopyBlock(from.chroma, to.chroma, size, size / 2);
}

void AverageBlocks(ConstBlockView a, ConstBlockView b, BlockView to, int width, int height) {
  WithPredictionWidth(width, [&](auto kWidth) {
    constexpr int kStep = std::min(kWidth & -kWidth, 16);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kWidth; x += kStep) {
        Store<kStep>(to.Row(y) + x, _mm_avg_epu8(Load<kStep>(a.Row(y) + x), Load<kStep>(b.Row(y) + x)));
      }
    }
  });
}

int MaxValue(PlaneView<const int16_t> block, int width, int height) {
  __m128i max = Splat16<__m128i>(INT16_MIN);
  WithPredictionWidth(width, [&](auto kWidth) {
    for (int y = 0; y < height; y += 2) {
      for (int x = 0; x < kWidth; x += 4) max = Max16(max, LoadPair<8>(block.Row(y) + x, block.Row(y + 1) + x));
    }
  });
  int16_t lanes[8];
  Store<16>(lanes, max);
  return std::ranges::max(lanes);
}

int SumSquaredError(ConstBlockView a, ConstBlockView b, int width, int height) {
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

void SubtractLuma(ConstBlockView source, ConstBlockView prediction, int16_t* residual, int size) {
  WithWidth<8, 4, 16, 32>(size, [&](auto kSize) {
    using Walk = Steps<kSize>;
    Walk::ForEach(kSize, [&](int x, int y) {
      const __m128i actual = Walk::Read(source, x, y), predicted = Walk::Read(prediction, x, y);
      Store<16>(residual + y * kSize + x, Sub16(WidenLow(actual), WidenLow(predicted)));
      Store<16>(residual + y * kSize + x + 8, Sub16(WidenHigh(actual), WidenHigh(predicted)));
    });
  });
}

void SubtractChroma(ConstBlockView source, ConstBlockView prediction, int16_t* residualU, int16_t* residualV,
                    int size) {
  WithWidth<4, 8, 16>(size, [&](auto kSize) {
    using Walk = Steps<2 * kSize>;
    Walk::ForEach(kSize, [&](int x, int y) {
      const __m128i actual = Walk::Read(source, x, y), predicted = Walk::Read(prediction, x, y);
      Store<16>(residualU + y * kSize + x / 2, Sub16(EvenBytes(actual), EvenBytes(predicted)));
      Store<16>(residualV + y * kSize + x / 2, Sub16(OddBytes(actual), OddBytes(predicted)));
    });
  });
}

void AddChroma(ConstBlockView prediction, const int16_t* residualU, const int16_t* residualV, BlockView to, int size) {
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

}  // namespace H265Enc
