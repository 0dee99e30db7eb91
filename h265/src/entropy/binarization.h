// The binarisations of H.265 clause 9.3.3 that several syntax elements share. A `Sink` is an `H265Bitstream` or an
// `H265RateEstimator`.
#pragma once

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

// coeff_abs_level_remaining: a Rice code that turns into an Exp-Golomb code after three prefix bins.
template <typename Sink>
void CodeCoeffAbsLevelRemaining(Sink& sink, int value, int rice) {
  constexpr int kRicePrefixes = 3;
  if (value < kRicePrefixes << rice) {
    sink.EncodeBypassBins(~1u, (value >> rice) + 1);
    sink.EncodeBypassBins(value, rice);
  } else {
    sink.EncodeBypassBins(~0u, kRicePrefixes);
    CodeExpGolomb(sink, value - (kRicePrefixes << rice), rice);
  }
}

}  // namespace H265Enc
