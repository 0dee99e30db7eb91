// The vector forms of the interpolation kernels. Where a strip's row fits in 128 bits, AVX2 takes two rows at once, one
// in each half of its vectors.
#pragma once

#include "h265/kernels/inter/vector/interp_taps.h"
#include "h265/kernels/inter/vector/strips.h"

namespace H265Enc::Simd {
namespace {

// The arguments of a pass, or of one of its strips.
template <typename Source>
struct Pass {
  Pass From(int x, int y) const {
    return {src + y * srcPitch + x, srcPitch, dst + y * dstPitch + x, dstPitch, frac, height - y};
  }

  const Source* src;
  ptrdiff_t srcPitch;
  int16_t* dst;
  ptrdiff_t dstPitch;
  int frac;
  int height;
};

// How many rows share a vector when each needs `rowBytes` bytes of it.
constexpr int RowsPerVector(int rowBytes) { return rowBytes <= 16 ? kWidestBytes / 16 : 1; }

constexpr int VectorBytes(int rowBytes, int rows) { return rowBytes > 16 || rows == 2 ? 32 : 16; }

template <int kBytes, int kRows, typename T>
auto LoadRows(const T* from, [[maybe_unused]] ptrdiff_t pitch) {
  if constexpr (kRows == 1) return Load<kBytes>(from);
  ZVX_IF_AVX2(if constexpr (kRows == 2) return JoinHalves(Load<kBytes>(from), Load<kBytes>(from + pitch));)
}

template <int kColumns, int kRows>
void StoreRows(int16_t* to, [[maybe_unused]] ptrdiff_t pitch, auto values) {
  if constexpr (kRows == 1) Store<2 * kColumns>(to, values);
#ifdef __AVX2__
  if constexpr (kRows == 2) {
    Store<2 * kColumns>(to, LowHalf(values));
    Store<2 * kColumns>(to + pitch, HighHalf(values));
  }
#endif
}

// Stores the rounded sums of the low and the high pairs of each 128-bit half. Narrow strips have only low pairs.
template <typename Source, int kColumns, int kRows, typename V>
void StoreSums(int16_t* to, ptrdiff_t pitch, V low, V high) {
  constexpr bool kHasHigh = kColumns * sizeof(Source) >= 16;
  if constexpr (sizeof(Source) == 2) {
    StoreRows<kColumns, kRows>(to, pitch, PackSigned32(low, kHasHigh ? high : low));
  } else if constexpr (!kHasHigh) {
    StoreRows<kColumns, kRows>(to, pitch, low);
  } else if constexpr (sizeof(V) == 16) {
    Store<16>(to, low);
    Store<16>(to + 8, high);
  } else {
    ZVX_IF_AVX2(Store<32>(to, _mm256_permute2x128_si256(low, high, 0x20));
                Store<32>(to + (kRows == 2 ? pitch : 16), _mm256_permute2x128_si256(low, high, 0x31));)
  }
}

// ---- Vertical passes

// Filters every second row from the first, and with `kRows` 2 the rows between them. Going down by two rows, each
// output reuses all but one of the row pairs of the output before.
template <int kTaps, int kColumns, int kRows, typename Source>
void FilterDown(const Pass<Source>& pass, auto round) {
  constexpr int kBytes = kColumns * sizeof(Source), kLast = kTaps / 2 - 1;
  const Filter<Source, kTaps, VectorBytes(kBytes, kRows)> filter(pass.frac);
  const Source* src = pass.src;
  auto* dst = pass.dst;
  const auto srcPitch = pass.srcPitch, dstPitch = pass.dstPitch;
  Vector<VectorBytes(kBytes, kRows)> low[kLast + 1], high[kLast + 1];
  const auto takeRowPair = [&](int j) {
    const auto upper = LoadRows<kBytes, kRows>(src, srcPitch),
               lower = LoadRows<kBytes, kRows>(src + srcPitch, srcPitch);
    low[j] = filter.PairLow(upper, lower);
    high[j] = filter.PairHigh(upper, lower);
    src += 2 * srcPitch;
  };

  ZVX_UNROLL
  for (int j = 0; j < kLast; ++j) takeRowPair(j);
  for (int height = pass.height; height >= kRows; height -= 2, dst += 2 * dstPitch) {
    takeRowPair(kLast);
    StoreSums<Source, kColumns, kRows>(dst, dstPitch, round(filter.Apply(low)), round(filter.Apply(high)));
    ZVX_UNROLL
    for (int j = 0; j < kLast; ++j) {
      low[j] = low[j + 1];
      high[j] = high[j + 1];
    }
  }
}

template <int kTaps, int kColumns, typename Source>
void VerticalStrip(const Pass<Source>& pass, auto round) {
  if constexpr (RowsPerVector(kColumns * sizeof(Source)) == 2) {
    FilterDown<kTaps, kColumns, 2>(pass, round);
    if (pass.height % 2 != 0) [[unlikely]] {
      FilterDown<kTaps, kColumns, 1>(pass.From(0, pass.height - 1), round);
    }
  } else {
    // The pairs of the even and of the odd rows together would not fit in the registers.
    for (int parity = 0; parity < 2; ++parity) FilterDown<kTaps, kColumns, 1>(pass.From(0, parity), round);
  }
}

// ---- Horizontal passes. `kStep` is the distance between the taps of one output.

// A gather turns 16 bytes from the first tap into the sample pairs of 8 outputs, in each 128-bit half.
struct GatherByShuffle {
  template <int kStep, int kPair, typename V>
  static V Pairs(V window) {
    constexpr char a = 2 * kPair * kStep, b = a + kStep;
    const __m128i order = _mm_setr_epi8(a, b, a + 1, b + 1, a + 2, b + 2, a + 3, b + 3, a + 4, b + 4, a + 5, b + 5,
                                        a + 6, b + 6, a + 7, b + 7);
    return Shuffle8(window, EachHalf<V>(order));
  }
};

// For processors whose byte shuffle is slow.
struct GatherByAlignment {
  template <int kStep, int kPair>
  static __m128i Pairs(__m128i window) {
    const __m128i next = _mm_srli_si128(window, kStep);
    return _mm_alignr_epi8(InterleaveHigh8(window, next), InterleaveLow8(window, next), 4 * kPair * kStep);
  }
};

// The gather of the level: a file for processors whose byte shuffles are slow defines `ZVX_SLOW_BYTE_SHUFFLES` before
// it includes this header.
#ifdef ZVX_SLOW_BYTE_SHUFFLES
using LevelGather = GatherByAlignment;
#else
using LevelGather = GatherByShuffle;
#endif

template <typename Gather, int kStep, typename ByteFilter>
auto FilterWindow(const ByteFilter& filter, typename ByteFilter::V window) {
  const auto first = Gather::template Pairs<kStep, 0>(window), second = Gather::template Pairs<kStep, 1>(window);
  if constexpr (ByteFilter::kPairs == 2) {
    return filter.Apply({first, second});
  } else {
    return filter.Apply(
        {first, second, Gather::template Pairs<kStep, 2>(window), Gather::template Pairs<kStep, 3>(window)});
  }
}

// `kRows` rows at a time, for as long as that many are left.
template <int kTaps, int kStep, typename Gather, int kColumns, int kRows>
void FilterAcross(const Pass<uint8_t>& pass, auto round) {
  constexpr int kGroup = kColumns < kWidestBytes / 2 ? kColumns : kWidestBytes / 2;
  constexpr int kWindowBytes = kGroup + (kTaps - 1) * kStep <= 8 ? 8 : 16;
  constexpr int kWindows = VectorBytes(2 * kGroup, kRows) / 16;
  const Filter<uint8_t, kTaps, 16 * kWindows> filter(pass.frac);
  auto [src, srcPitch, dst, dstPitch, frac, height] = pass;
  for (; height >= kRows; height -= kRows, src += kRows * srcPitch, dst += kRows * dstPitch) {
    ZVX_UNROLL
    for (int x = 0; x < kColumns; x += kGroup) {
      const auto windows = LoadRows<kWindowBytes, kWindows>(src + x, kRows == 2 ? srcPitch : 8);
      StoreRows<kGroup, kRows>(dst + x, dstPitch, round(FilterWindow<Gather, kStep>(filter, windows)));
    }
  }
}

// Sixteen bytes of 16-bit values do not span a filter, so each tap has a load of its own and nothing is gathered.
template <int kTaps, int kStep, typename, int kColumns, int kRows>
void FilterAcross(const Pass<int16_t>& pass, auto round) {
  constexpr int kBytes = 2 * kColumns;
  const Filter<int16_t, kTaps, VectorBytes(kBytes, kRows)> filter(pass.frac);
  auto [src, srcPitch, dst, dstPitch, frac, height] = pass;
  for (; height >= kRows; height -= kRows, src += kRows * srcPitch, dst += kRows * dstPitch) {
    Vector<VectorBytes(kBytes, kRows)> low[kTaps / 2], high[kTaps / 2];
    ZVX_UNROLL
    for (int j = 0; j < kTaps / 2; ++j) {
      const auto left = LoadRows<kBytes, kRows>(src + 2 * j * kStep, srcPitch);
      const auto right = LoadRows<kBytes, kRows>(src + (2 * j + 1) * kStep, srcPitch);
      low[j] = filter.PairLow(left, right);
      high[j] = filter.PairHigh(left, right);
    }
    StoreSums<int16_t, kColumns, kRows>(dst, dstPitch, round(filter.Apply(low)), round(filter.Apply(high)));
  }
}

// With adjacent taps, the bytes of a row are already the sample pairs of every second output. A full vector of columns
// therefore needs no gather either.
template <int kTaps>
void FilterEvenAndOddColumns(const Pass<uint8_t>& pass, auto round) {
  const Filter<uint8_t, kTaps, kWidestBytes> filter(pass.frac);
  auto [src, srcPitch, dst, dstPitch, frac, height] = pass;
  for (; height > 0; --height, src += srcPitch, dst += dstPitch) {
    const auto everySecond = [&](const uint8_t* from) {
      Vector<kWidestBytes> pairs[kTaps / 2];
      ZVX_UNROLL
      for (int j = 0; j < kTaps / 2; ++j) pairs[j] = Load<kWidestBytes>(from + 2 * j);
      return round(filter.Apply(pairs));
    };
    const auto even = everySecond(src), odd = everySecond(src + 1);
    StoreSums<uint8_t, kWidestBytes, 1>(dst, dstPitch, InterleaveLow16(even, odd), InterleaveHigh16(even, odd));
  }
}

template <int kTaps, int kStep, typename Gather, int kColumns, typename Source>
void HorizontalStrip(const Pass<Source>& pass, auto round) {
  if constexpr (kStep == 1 && kColumns == kWidestBytes) {
    FilterEvenAndOddColumns<kTaps>(pass, round);
  } else {
    constexpr int kRows = RowsPerVector(2 * kColumns);
    FilterAcross<kTaps, kStep, Gather, kColumns, kRows>(pass, round);
    if (pass.height % kRows != 0) FilterAcross<kTaps, kStep, Gather, kColumns, 1>(pass.From(0, pass.height - 1), round);
  }
}

// ---- The kernels

// Calls strip(Columns<n>, pass) for the strips of the pass. Luma widths are multiples of 4. An odd chroma width loses
// its last, incomplete group of 8 (of 16-bit values, 4) columns.
template <int kTaps, typename Source>
void ForEachStripOf(const Pass<Source>& pass, int width, auto strip) {
  constexpr int kNarrowest = kTaps == kLumaTapCount ? 4 : 2;
  if (width % kNarrowest != 0) [[unlikely]] {
    width = kTaps == kLumaTapCount ? 0 : width & -int{8 / sizeof(Source)};
  }
  if (pass.height <= 0) return;
  ForEachStrip<kWidestBytes / sizeof(Source), kNarrowest>(
      width, [&](auto columns, int x) { strip(columns, pass.From(x, 0)); });
}

template <int kTaps, int kStep, typename Gather, typename Source>
void Horizontal(const Pass<Source>& pass, int width, int shift) {
  const auto run = [&](auto round) {
    ForEachStripOf<kTaps>(pass, width, [&]<int kColumns>(Columns<kColumns>, const Pass<Source>& strip) {
      HorizontalStrip<kTaps, kStep, Gather, kColumns>(strip, round);
    });
  };
  if constexpr (sizeof(Source) == 1) WithByteRounding(shift, run);
  if constexpr (sizeof(Source) == 2) WithHorizontalWordRounding(shift, run);
}

template <typename Source, typename Gather = LevelGather>
void LumaHor(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
             int /*offset*/) {
  Horizontal<kLumaTapCount, 1, Gather, Source>({src, srcPitch, dst, dstPitch, frac, height}, width, shift);
}

template <typename Source, typename Gather = LevelGather>
void ChromaHor(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
               int /*offset*/, PlaneKind planeKind) {
  const Pass<Source> pass{src, srcPitch, dst, dstPitch, frac, height};
  if (planeKind == PlaneKind::kInterleaved) return Horizontal<kChromaTapCount, 2, Gather>(pass, width, shift);
  Horizontal<kChromaTapCount, 1, Gather>(pass, width, shift);
}

template <typename Source, int kTaps>
void Ver(const Source* src, int srcPitch, int16_t* dst, int dstPitch, int frac, int width, int height, int shift,
         int offset) {
  const Pass<Source> pass{src, srcPitch, dst, dstPitch, frac, height};
  const auto run = [&](auto round) {
    ForEachStripOf<kTaps>(pass, width, [&]<int kColumns>(Columns<kColumns>, const Pass<Source>& strip) {
      VerticalStrip<kTaps, kColumns>(strip, round);
    });
  };
  if constexpr (sizeof(Source) == 1) WithByteRounding(shift, run);
  if constexpr (sizeof(Source) == 2) WithVerticalWordRounding(shift, offset, run);
}

}  // namespace
}  // namespace H265Enc::Simd
