// The vector forms of the inverse transforms. Both stages work on two rows at once, one in each lane, cut into strips
// of eight columns, so nothing is ever transposed.
#pragma once

#include "h265/kernels/transform/vector/block4x4.h"
#include "h265/kernels/transform/vector/output.h"

namespace H265Enc {
namespace {

// The row that a lane of vector `index` holds after the column stage. A butterfly's differences are the mirror images
// of its sums; they stay in that order, and the weights and the output follow.
constexpr int RowOf(int size, int index, int lane) {
  if (size == 2) return lane;
  const int half = size / 4;
  return index < half ? RowOf(size / 2, index, lane) : size - 1 - RowOf(size / 2, index - half, lane);
}

// The N-point inverse of one strip of the coefficient rows that lie `pitch` apart, with `rounding` added.
template <int N>
ZVX_INLINE void InverseColumns(const int16_t* coeffs, int pitch, Vec rounding, Wide (&rows)[N / 2]) {
  const auto pairOf = [=](int a, int b) {
    return Interleave16(Twice(LoadLane(coeffs + a * pitch)), Twice(LoadLane(coeffs + b * pitch)));
  };
  if constexpr (N == 2) {
    static constexpr Weights<1, 1> kWeights([](WeightPlace p) {
      return WeightPair{kDctMatrix<N>.at[0][p.lane], kDctMatrix<N>.at[1][p.lane]};
    });
    Multiply({pairOf(0, 1)}, kWeights, rows);
    rows[0] = rows[0] + rounding;
  } else {
    constexpr int kHalf = N / 4;
    static constexpr Weights<kHalf, kHalf> kOddWeights([](WeightPlace p) {
      const int y = RowOf(N, p.out, p.lane);
      return WeightPair{kDctMatrix<N>.at[4 * p.in + 1][y], kDctMatrix<N>.at[4 * p.in + 3][y]};
    });
    Wide even[kHalf], pairs[kHalf];
    InverseColumns<N / 2>(coeffs, 2 * pitch, rounding, even);
    ZVX_UNROLL
    for (int i = 0; i < kHalf; ++i) pairs[i] = pairOf(4 * i + 1, 4 * i + 3);
    Multiply(pairs, kOddWeights, [&](int i, Wide odd) {
      rows[i] = even[i] + odd;
      rows[kHalf + i] = even[i] - odd;
    });
  }
}

// Between the stages a strip's columns are ordered so that each pair belongs to one level of the row stage's butterfly.
constexpr int kPairedColumns[kLaneDwords][2] = {{0, 4}, {2, 6}, {1, 3}, {5, 7}};

ZVX_INLINE Vec PairColumns(Vec strip) { return Shuffle16<0, 4, 2, 6, 1, 3, 5, 7>(strip); }

// What the pairs `kPairs` of every strip contribute to a row's first samples, four to a vector.
template <int... kPairs, int kStrips, int kOutputs>
ZVX_INLINE void SumPairs(const Vec (&row)[kStrips], Vec (&sums)[kOutputs]) {
  constexpr int kCount = sizeof...(kPairs);
  static constexpr Weights<kOutputs, kStrips * kCount> kWeights([](WeightPlace p) {
    constexpr int kChosen[] = {kPairs...};
    const auto& columns = kPairedColumns[kChosen[p.in % kCount]];
    const auto* strip = kDctMatrix<kStrips * kLaneWords>.at + p.in / kCount * kLaneWords;
    const int x = kLaneDwords * p.out + p.dword;
    return WeightPair{strip[columns[0]][x], strip[columns[1]][x]};
  });
  Vec pairs[kStrips * kCount];
  Vec* next = pairs;
  ZVX_UNROLL
  for (int i = 0; i < kStrips; ++i) ((*next++ = Shuffle32<kPairs, kPairs, kPairs, kPairs>(row[i])), ...);
  Multiply(pairs, kWeights, sums);
}

template <int kHalf>
ZVX_INLINE void Butterfly(const Vec (&even)[kHalf], const Vec (&odd)[kHalf], Vec (&samples)[2 * kHalf]) {
  ZVX_UNROLL
  for (int i = 0; i < kHalf; ++i) {
    samples[i] = even[i] + odd[i];
    samples[2 * kHalf - 1 - i] = Shuffle32<3, 2, 1, 0>(even[i] - odd[i]);
  }
}

template <int kStrips>
ZVX_INLINE void InverseRow(const Vec (&row)[kStrips], Scaling scaling, Vec (&residual)[kStrips]) {
  Vec even[kStrips], odd[kStrips], samples[2 * kStrips];
  if constexpr (kStrips == 1) {
    SumPairs<0, 1>(row, even);
    even[0] = even[0] + scaling.rounding;
  } else {
    Vec evenEven[kStrips / 2], evenOdd[kStrips / 2];
    SumPairs<0>(row, evenEven);
    SumPairs<1>(row, evenOdd);
    for (Vec& sums : evenEven) sums = sums + scaling.rounding;
    Butterfly(evenEven, evenOdd, even);
  }
  SumPairs<2, 3>(row, odd);
  Butterfly(even, odd, samples);
  ZVX_UNROLL
  for (int i = 0; i < kStrips; ++i) residual[i] = scaling.NarrowRounded({samples[2 * i], samples[2 * i + 1]});
}

template <int N>
struct RowOrder {
  consteval RowOrder() {
    for (int i = 0; i < N; ++i) at[i / 2][i % 2] = static_cast<uint8_t>(RowOf(N, i / 2, i % 2));
  }

  uint8_t at[N / 2][2]{};
};

// The block between the stages.
template <typename Transform, int N = Transform::kSize>
class ColumnStage {
 public:
  ZVX_INLINE explicit ColumnStage(const int16_t* coeffs) {
    const Scaling scaling(kInvColumnShift);
#pragma GCC unroll 1
    for (int strip = 0; strip < kStrips; ++strip) {
      Wide sums[N / 2];
      InverseColumns<N>(coeffs + strip * kLaneWords, N, scaling.rounding, sums);
      ZVX_UNROLL
      for (int i = 0; i < N / 2; ++i) rows_[i][strip] = PairColumns(scaling.NarrowRounded(sums[i]));
    }
  }

  template <typename Output>
  ZVX_INLINE void TransformRows(Output output) const {
    static constexpr RowOrder<N> kOrder;
    const Scaling scaling(InvRowShift(output.bitDepth));
    for (int i = 0; i < N / 2; ++i) {
      Vec residual[kStrips];
      InverseRow(rows_[i], scaling, residual);
      output.Rows(kOrder.at[i][0], kOrder.at[i][1], residual);
    }
  }

 private:
  static constexpr int kStrips = N / kLaneWords;

  Vec rows_[N / 2][kStrips];
};

template <typename Transform>
class ColumnStage<Transform, 4> {
 public:
  ZVX_INLINE explicit ColumnStage(const int16_t* coeffs)
      : block_(TransformColumns4x4<Transform, Direction::kInverse>(Load(coeffs), Scaling(kInvColumnShift))) {}

  template <typename Output>
  ZVX_INLINE void TransformRows(Output output) const {
    output.Block4x4(TransformRows4x4<Transform, Direction::kInverse>(block_, Scaling(InvRowShift(output.bitDepth))));
  }

 private:
  Vec block_;
};

template <typename Transform>
ZVX_INLINE void Inverse(void* dst, const int16_t* coeffs, int pitch, bool addToPrediction, int bitDepth) {
  if (!IsSupportedDepth(bitDepth)) return;
  const ColumnStage<Transform> columns(coeffs);
  if (!addToPrediction) {
    columns.TransformRows(WordOutput<false>{static_cast<int16_t*>(dst), pitch, bitDepth});
  } else if (bitDepth == ByteOutput::bitDepth) {
    columns.TransformRows(ByteOutput{static_cast<uint8_t*>(dst), pitch});
  } else {
    columns.TransformRows(WordOutput<true>{static_cast<int16_t*>(dst), pitch, bitDepth});
  }
}

}  // namespace
}  // namespace H265Enc
