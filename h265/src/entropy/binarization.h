// The binarisations of H.265 clause 9.3.3 that several syntax elements share. A `Sink` is an `H265Bitstream` or an
// `H265RateEstimator`.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace H265Enc {

// `ones` ones, then a zero unless there are `maximum` of them, as bypass bins.
template <typename Sink>
void CodeTruncatedUnary(Sink& sink, int ones, int maximum) {
  const int closed = ones < maximum;
  sink.EncodeBypassBins(((1u << ones) - 1) << closed, ones + closed);
}

// The Exp-Golomb code of order `k`, as bypass bins.
template <typename Sink>
void CodeExpGolomb(Sink& sink, int value, int k) {
  const auto biased = static_cast<uint32_t>(value + (1 << k));
  const int suffixLength = std::bit_width(biased) - 1;
  sink.EncodeBypassBins(~1u, suffixLength - k + 1);
  sink.EncodeBypassBins(biased, suffixLength);
}

// The two parts of coeff_abs_level_remaining: a Rice code that turns into an Exp-Golomb code after three prefix bins.
// Worked out without a branch, which would be as hard to predict as the levels.
struct LevelRemainderCode {
  constexpr LevelRemainderCode(int value, int rice) : suffix(value - (2 << rice)) {
    const int quotient = value >> rice;
    const int extension = std::bit_width(static_cast<unsigned>(std::max(quotient - 2, 1))) - 1;
    prefixLength = std::min(quotient, 3) + extension + 1;
    suffixLength = rice + extension;
  }

  static constexpr uint32_t kPrefix = ~1u;
  uint32_t suffix;
  int prefixLength;
  int suffixLength;
};

// The Rice parameter of coeff_abs_level_remaining grows no further (H.265 clause 9.3.3.11).
inline constexpr int kMaxRice = 4;

namespace detail {
// By Rice parameter and value: the bins of the small values, which most levels leave.
inline constexpr int kTabulatedRemainders = 32;
inline constexpr auto kRemainderBins = [] {
  std::array<std::array<uint8_t, kTabulatedRemainders>, kMaxRice + 1> bins{};
  for (int rice = 0; rice <= kMaxRice; ++rice) {
    for (int value = 0; value < kTabulatedRemainders; ++value) {
      const LevelRemainderCode code(value, rice);
      bins[rice][value] = static_cast<uint8_t>(code.prefixLength + code.suffixLength);
    }
  }
  return bins;
}();
}  // namespace detail

// The number of bins of a coeff_abs_level_remaining, none for a negative value: what counting them needs.
constexpr int LevelRemainderBins(int value, int rice) {
  if (static_cast<unsigned>(value) < detail::kTabulatedRemainders) return detail::kRemainderBins[rice][value];
  if (value < 0) return 0;
  const LevelRemainderCode code(value, rice);
  return code.prefixLength + code.suffixLength;
}

}  // namespace H265Enc
