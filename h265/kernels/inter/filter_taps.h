// The interpolation filters of H.265 8.5.3.3.3, by fractional position. Position 0 is copied, never filtered.
#pragma once

#include <cstdint>

#include "h265/kernels/inter/inter.h"

namespace H265Enc {

inline constexpr int16_t kLumaFilterTaps[4][kLumaTapCount] = {
    {},
    {-1, 4, -10, 58, 17, -5, 1, 0},
    {-1, 4, -11, 40, 40, -11, 4, -1},
    {0, 1, -5, 17, 58, -10, 4, -1},
};

inline constexpr int16_t kChromaFilterTaps[8][kChromaTapCount] = {
    {},
    {-2, 58, 10, -2},
    {-4, 54, 16, -2},
    {-6, 46, 28, -4},
    {-4, 36, 36, -4},
    {-4, 28, 46, -6},
    {-2, 16, 54, -4},
    {-2, 10, 58, -2},
};

template <int kTaps>
[[gnu::always_inline]] constexpr const auto& FilterTaps(int frac) {
  if constexpr (kTaps == kLumaTapCount) return kLumaFilterTaps[frac];
  if constexpr (kTaps == kChromaTapCount) return kChromaFilterTaps[frac];
}

// The precision of the values between interpolation and the output stage.
inline constexpr int kIntermediateBits = 14;

}  // namespace H265Enc
