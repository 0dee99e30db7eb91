// The intra prediction modes of H.265, and the rules that depend on the mode and the block size alone.
#pragma once

namespace H265Enc {

inline constexpr int kIntraPlanar = 0;
inline constexpr int kIntraDc = 1;
inline constexpr int kIntraFirstAngular = 2;
inline constexpr int kIntraHorizontal = 10;
inline constexpr int kIntraDiagonal = 18;
inline constexpr int kIntraVertical = 26;
inline constexpr int kIntraLastAngular = 34;
inline constexpr int kIntraModeCount = 35;

inline constexpr int kMaxIntraSize = 32;

// Modes 2 to 17 predict from the left column. The kernels of the mode search leave their blocks transposed.
[[gnu::always_inline]] constexpr bool IsHorizontalIntraMode(int mode) {
  return mode >= kIntraFirstAngular && mode < kIntraDiagonal;
}

// Whether a luma block is predicted from smoothed references (filterFlag of clause 8.4.4.2.3).
[[gnu::always_inline]] constexpr bool UsesSmoothedRefs(int mode, int size) {
  if (mode == kIntraDc || size == 4) return false;
  const int threshold = size == 8 ? 7 : size == 16 ? 1 : 0;
  const int offset = mode - (mode < kIntraDiagonal ? kIntraHorizontal : kIntraVertical);
  return offset > threshold || offset < -threshold;
}

}  // namespace H265Enc
