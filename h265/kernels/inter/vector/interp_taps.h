// The arithmetic of vector interpolation. One multiply-add applies two taps to a vector of sample pairs, which gives
// 16-bit sums from 8-bit samples and 32-bit sums from 16-bit values.
#pragma once

#include "h265/kernels/inter/filter_taps.h"
#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

// [frac][j] repeats the taps 2j and 2j + 1 through 16 bytes.
template <typename Tap, int kTaps>
struct TapPairTable {
  static constexpr int kFractions = kTaps == kLumaTapCount ? 4 : 8;
  static constexpr int kLanes = 16 / sizeof(Tap);

  consteval TapPairTable() {
    for (int frac = 0; frac < kFractions; ++frac) {
      for (int j = 0; j < kTaps / 2; ++j) {
        for (int i = 0; i < kLanes; ++i) pairs[frac][j][i] = static_cast<Tap>(FilterTaps<kTaps>(frac)[2 * j + i % 2]);
      }
    }
  }

  alignas(16) Tap pairs[kFractions][kTaps / 2][kLanes]{};
};

constexpr TapPairTable<int8_t, kLumaTapCount> kTapPairs8Luma;
constexpr TapPairTable<int8_t, kChromaTapCount> kTapPairs8Chroma;
constexpr TapPairTable<int16_t, kLumaTapCount> kTapPairs16Luma;
constexpr TapPairTable<int16_t, kChromaTapCount> kTapPairs16Chroma;

// The filter of one fractional position, in vectors of `kBytes` bytes.
template <typename Source, int kTaps, int kBytes>
class Filter {
 public:
  using V = Vector<kBytes>;
  static constexpr int kPairs = kTaps / 2;

  explicit Filter(int frac) {
    ZVX_UNROLL
    for (int j = 0; j < kPairs; ++j) taps_[j] = EachHalf<V>(Load<16>(Table().pairs[frac][j]));
  }

  // pairs[j] holds, for each output, the two samples under the taps 2j and 2j + 1.
  V Apply(const V (&pairs)[kPairs]) const {
    V sum = Product(pairs[0], taps_[0]);
    ZVX_UNROLL
    for (int j = 1; j < kPairs; ++j) {
      const V product = Product(pairs[j], taps_[j]);
      sum = kBytewise ? Add16(sum, product) : Add32(sum, product);
    }
    return sum;
  }

  static V PairLow(V first, V second) {
    return kBytewise ? InterleaveLow8(first, second) : InterleaveLow16(first, second);
  }
  static V PairHigh(V first, V second) {
    return kBytewise ? InterleaveHigh8(first, second) : InterleaveHigh16(first, second);
  }

 private:
  static constexpr bool kBytewise = sizeof(Source) == 1;

  static const auto& Table() {
    if constexpr (kBytewise && kTaps == kLumaTapCount) return kTapPairs8Luma;
    if constexpr (kBytewise && kTaps == kChromaTapCount) return kTapPairs8Chroma;
    if constexpr (!kBytewise && kTaps == kLumaTapCount) return kTapPairs16Luma;
    if constexpr (!kBytewise && kTaps == kChromaTapCount) return kTapPairs16Chroma;
  }

  static V Product(V pairs, V taps) { return kBytewise ? MulAddU8(pairs, taps) : MulAdd16(pairs, taps); }

  V taps_[kPairs];
};

// The taps of every filter add up to 1 << 6.
constexpr int kFilterGainLog2 = 6;

// The roundings of the 16-bit sums.
struct KeepSums {
  auto operator()(auto sums) const { return sums; }
};
struct RoundToSamples {
  auto operator()(auto sums) const { return RoundShift16(sums, kFilterGainLog2); }
};

// The rounding of the 32-bit sums.
struct OffsetAndShift {
  template <typename V>
  V operator()(V sums) const {
    sums = Add32(sums, Splat32<V>(offset));
    // A count in every lane costs one operation less than a count for the whole vector.
    ZVX_IF_AVX2(if constexpr (sizeof(V) == 32) return _mm256_srav_epi32(sums, Splat32<V>(shift));)
    return ShiftRight32(sums, shift);
  }

  int shift;
  int offset;
};

// Calls run(rounding) if passes over 8-bit samples support the shift.
void WithByteRounding(int shift, auto run) {
  if (shift == 0) run(KeepSums{});
  if (shift == kFilterGainLog2) run(RoundToSamples{});
}

// The same for horizontal passes over 16-bit values.
void WithHorizontalWordRounding(int shift, auto run) {
  const bool rounds = shift == kFilterGainLog2;
  if (rounds || (shift >= 0 && shift <= 2)) run(OffsetAndShift{shift, rounds ? 1 << (shift - 1) : 0});
}

// And for vertical ones: 10 to 12 end a second pass at sample scale, for 10- to 8-bit video.
void WithVerticalWordRounding(int shift, int offset, auto run) {
  offset = static_cast<int16_t>(offset);
  if (shift >= 10 && shift <= 12) {
    offset = 1 << (shift - 1);
  } else if (shift == 1 || shift == 2) {
    offset = 0;
  } else if (shift != kFilterGainLog2 || (offset != 0 && offset != 1 << (shift - 1))) {
    return;
  }
  run(OffsetAndShift{shift, offset});
}

}  // namespace
}  // namespace H265Enc::Simd
