// The vector forms of the forward transforms.
#pragma once

#include "h265/kernels/transform/vector/block4x4.h"

namespace H265Enc {
namespace {

// The row stage holds one row in each lane. Its butterflies fit 16 bits: each adds at most eight residuals.

ZVX_INLINE Vec Mirror(Vec words) { return Shuffle16<7, 6, 5, 4, 3, 2, 1, 0>(words); }

// `row` becomes its frequencies, in order.
ZVX_INLINE void ForwardRow(Vec (&row)[1], Scaling scaling) {
  static constexpr Weights<2, 2> kWeights([](WeightPlace p) {
    const auto& basis = kDctMatrix<8>.at[kLaneDwords * p.out + p.dword];
    const int x = 2 * (p.dword / 2 ^ p.in);
    return WeightPair{basis[x], basis[x + 1]};
  });
  // Pairs of sums and of differences alternate, as the even and the odd frequencies that they feed do.
  const Vec mirrored = Mirror(row[0]);
  const Vec folded = InterleaveLow32(Add16(row[0], mirrored), Sub16(row[0], mirrored));
  const Vec pairs[] = {folded, Shuffle32<2, 3, 0, 1>(folded)};
  Vec sums[2];
  Multiply(pairs, kWeights, sums);
  row[0] = scaling.Narrow({sums[0], sums[1]});
}

template <int kStrips>
ZVX_INLINE void ForwardRow(Vec (&row)[kStrips], Scaling scaling) {
  constexpr int kHalf = kStrips / 2;
  // Four rotations bring each pair of a strip past each output.
  static constexpr Weights<kStrips, kHalf * kLaneDwords> kOddWeights([](WeightPlace p) {
    const auto& basis = kDctMatrix<kStrips * kLaneWords>.at[2 * (kLaneDwords * p.out + p.dword) + 1];
    const int x = p.in / kLaneDwords * kLaneWords + 2 * ((p.dword + p.in) % kLaneDwords);
    return WeightPair{basis[x], basis[x + 1]};
  });
  Vec even[kHalf], rotations[kHalf * kLaneDwords], odd[kStrips];
  ZVX_UNROLL
  for (int i = 0; i < kHalf; ++i) {
    const Vec mirrored = Mirror(row[kStrips - 1 - i]);
    const Vec differences = Sub16(row[i], mirrored);
    even[i] = Add16(row[i], mirrored);
    rotations[kLaneDwords * i] = differences;
    rotations[kLaneDwords * i + 1] = Shuffle32<1, 2, 3, 0>(differences);
    rotations[kLaneDwords * i + 2] = Shuffle32<2, 3, 0, 1>(differences);
    rotations[kLaneDwords * i + 3] = Shuffle32<3, 0, 1, 2>(differences);
  }
  Multiply(rotations, kOddWeights, odd);
  ForwardRow(even, scaling);
  ZVX_UNROLL
  for (int i = 0; i < kHalf; ++i) {
    const Wide frequencies = Interleave16(even[i], scaling.Narrow({odd[2 * i], odd[2 * i + 1]}));
    row[2 * i] = frequencies.first;
    row[2 * i + 1] = frequencies.second;
  }
}

template <int N>
ZVX_INLINE void ForwardRows(const int16_t* src, int16_t* dst, Scaling scaling) {
  constexpr int kStrips = N / kLaneWords;
  for (int y = 0; y < N; y += 2, src += 2 * N, dst += 2 * N) {
    Vec rows[kStrips];
    ZVX_UNROLL
    for (int i = 0; i < kStrips; ++i) rows[i] = LoadLanes(src + i * kLaneWords, src + N + i * kLaneWords);
    ForwardRow(rows, scaling);
    ZVX_UNROLL
    for (int i = 0; i < kStrips; ++i) StoreLanes(dst + i * kLaneWords, dst + N + i * kLaneWords, rows[i]);
  }
}

// The column stage's inputs use all 16 bits, so its butterflies do not fit them.

// A plain matrix product; each lane forms its own output row.
ZVX_INLINE void ForwardColumns8(const int16_t* src, int16_t* dst, Scaling scaling) {
  constexpr int N = 8;
  static constexpr Weights<N / 2, N / 2> kWeights([](WeightPlace p) {
    const auto& basis = kDctMatrix<N>.at[2 * p.out + p.lane];
    return WeightPair{basis[2 * p.in], basis[2 * p.in + 1]};
  });
  Wide pairs[N / 2];
  ZVX_UNROLL
  for (int y = 0; y < N; y += 2) {
    pairs[y / 2] = Interleave16(Twice(LoadLane(src + y * N)), Twice(LoadLane(src + (y + 1) * N)));
  }
  Multiply(pairs, kWeights, [&](int out, Wide sums) { Store(dst + out * kVecWords, scaling.Narrow(sums)); });
}

// Turns 24-bit values into pairs of their low byte and the rest. A multiply-add with (w, 256 * w) then multiplies them
// by w: SSSE3 has no 32-bit multiplication, and that of the later levels is slower.
ZVX_INLINE Wide SplitForMultiplyAdd(Wide values) {
  static constexpr int8_t kZero = -1;
  const Vec order = Twice(_mm_setr_epi8(0, kZero, 1, 2, 4, kZero, 5, 6, 8, kZero, 9, 10, 12, kZero, 13, 14));
  return {Shuffle8(values.first, order), Shuffle8(values.second, order)};
}

// The N-point DCT of 32-bit `values`, into rows `pitch` apart.
template <int N>
ZVX_INLINE void ForwardWideColumns(const Wide (&values)[N], int16_t* dst, int pitch, Scaling scaling) {
  if constexpr (N == 2) {
    constexpr int kLog2Weight = kLog2<kDctMatrix<N>.at[0][0]>;
    const Scaling rest(scaling.shift - kLog2Weight);
    Store(dst, rest.Narrow(values[0] + values[1]));
    Store(dst + pitch, rest.Narrow(values[0] - values[1]));
  } else {
    static constexpr Weights<N / 2, N / 2> kOddWeights([](WeightPlace p) {
      const int weight = kDctMatrix<N>.at[2 * p.out + 1][p.in];
      return WeightPair{weight, 256 * weight};
    });
    Wide sums[N / 2], differences[N / 2];
    ZVX_UNROLL
    for (int y = 0; y < N / 2; ++y) {
      sums[y] = values[y] + values[N - 1 - y];
      differences[y] = SplitForMultiplyAdd(values[y] - values[N - 1 - y]);
    }
    Multiply(differences, kOddWeights, [&](int k, Wide odd) { Store(dst + (2 * k + 1) * pitch, scaling.Narrow(odd)); });
    ForwardWideColumns(sums, dst, 2 * pitch, scaling);
  }
}

// Sixteen columns. Each row is paired with its mirror image, so that a multiply-add does the first butterfly as well.
template <int N>
ZVX_INLINE void ForwardColumns(const int16_t* src, int16_t* dst, Scaling scaling) {
  static constexpr Weights<N / 2, N / 2> kOddWeights([](WeightPlace p) {
    const int weight = kDctMatrix<N>.at[2 * p.out + 1][p.in];
    return WeightPair{weight, -weight};
  });
  Wide pairs[N / 2], sums[N / 2];
  ZVX_UNROLL
  for (int y = 0; y < N / 2; ++y) pairs[y] = Interleave16(Load(src + y * N), Load(src + (N - 1 - y) * N));
  Multiply(pairs, kOddWeights, [&](int k, Wide odd) { Store(dst + (2 * k + 1) * N, scaling.Narrow(odd)); });
  ZVX_UNROLL
  for (int y = 0; y < N / 2; ++y) sums[y] = MulAdd16(pairs[y], Repeat16(1));
  ForwardWideColumns(sums, dst, 2 * N, scaling);
}

template <typename Transform, int N = Transform::kSize>
ZVX_INLINE void Forward(const int16_t* residual, int16_t* coeffs, int bitDepth) {
  if (!IsSupportedDepth(bitDepth)) return;
  const Scaling rowScaling(FwdRowShift<N>(bitDepth)), columnScaling(kFwdColumnShift<N>);
  if constexpr (N == 4) {
    const Vec rows = TransformRows4x4<Transform, Direction::kForward>(Load(residual), rowScaling);
    Store(coeffs, TransformColumns4x4<Transform, Direction::kForward>(rows, columnScaling));
  } else {
    alignas(Vec) int16_t rows[N * N];
    ForwardRows<N>(residual, rows, rowScaling);
    if constexpr (N == 8) {
      ForwardColumns8(rows, coeffs, columnScaling);
    } else {
      for (int x = 0; x < N; x += kVecWords) {
        ForwardColumns<N>(rows + x, coeffs + x, columnScaling);
        // GCC would otherwise write out both passes of the largest size.
        if constexpr (N > kVecWords) asm("" : "+r"(x));
      }
    }
  }
}

}  // namespace
}  // namespace H265Enc
