// The transform matrices of H.265 8.6.4.2, and the shifts that follow each stage. Row k is basis function k.
#pragma once

#include <bit>
#include <cstdint>

namespace H265Enc {

template <int N>
struct Matrix {
  int16_t at[N][N];
};

// Entry (k, n) of the N-point matrix approximates 64 * sqrt(2) * cos((2n + 1) * k * pi / 2N), so a quarter of a period
// holds every magnitude. Only row 0, which is scaled down, meets the angle 0.
template <int N>
consteval Matrix<N> MakeDctMatrix() {
  constexpr int kQuarter = 32;
  constexpr int16_t kCosine[kQuarter + 1] = {64, 90, 90, 90, 89, 88, 87, 85, 83, 82, 80, 78, 75, 73, 70, 67, 64,
                                             61, 57, 54, 50, 46, 43, 38, 36, 31, 25, 22, 18, 13, 9,  4,  0};
  Matrix<N> matrix{};
  for (int k = 0; k < N; ++k) {
    for (int n = 0; n < N; ++n) {
      int angle = (2 * n + 1) * k * (kQuarter / N) % (4 * kQuarter);
      if (angle > 2 * kQuarter) angle = 4 * kQuarter - angle;
      matrix.at[k][n] = angle > kQuarter ? -kCosine[2 * kQuarter - angle] : kCosine[angle];
    }
  }
  return matrix;
}

template <int N>
inline constexpr Matrix<N> kDctMatrix = MakeDctMatrix<N>();

inline constexpr Matrix<4> kDstMatrix = {{{29, 55, 74, 84}, {74, 74, 0, -74}, {84, -29, -74, 55}, {55, -84, 74, -29}}};

template <int N>
inline constexpr int kLog2 = std::countr_zero(unsigned{N});

template <int N>
[[gnu::always_inline]] constexpr int FwdRowShift(int bitDepth) {
  return kLog2<N> + bitDepth - 9;
}

template <int N>
inline constexpr int kFwdColumnShift = kLog2<N> + 6;

inline constexpr int kInvColumnShift = 7;

[[gnu::always_inline]] constexpr int InvRowShift(int bitDepth) { return 20 - bitDepth; }

}  // namespace H265Enc
