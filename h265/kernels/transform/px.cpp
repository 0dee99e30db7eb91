// The generic forms, which define the results of the family.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/transform/forms.h"
#include "h265/kernels/transform/matrix.h"

namespace H265Enc {
namespace {

template <int N>
using Line = std::array<int32_t, N>;

// Adds half a unit before the arithmetic shift, so ties go up: at shift 7, 64 gives 1 and -64
// gives 0. The shift must be at least 1.
int32_t RoundShift(int32_t sum, int shift) { return (sum + (1 << (shift - 1))) >> shift; }

int16_t Saturate16(int32_t value) { return static_cast<int16_t>(std::clamp(value, INT16_MIN, INT16_MAX)); }

// The exact one-dimensional DCT. Its even frequencies are the half-size DCT of the mirrored sums, its odd ones products
// with the mirrored differences.
template <int N>
struct Dct {
  static constexpr int kSize = N;
  static constexpr int kHalf = N / 2;

  static Line<N> Forward(const Line<N>& samples) {
    Line<kHalf> sums, differences;
    for (int n = 0; n < kHalf; ++n) {
      sums[n] = samples[n] + samples[N - 1 - n];
      differences[n] = samples[n] - samples[N - 1 - n];
    }
    // Row 2k of the N-point matrix starts with row k of the half-size one, so the recursion yields
    // the even frequencies exactly, with no rounding in between.
    const Line<kHalf> even = Dct<kHalf>::Forward(sums);
    Line<N> frequencies;
    for (int k = 0; k < kHalf; ++k) {
      int32_t odd = 0;
      for (int n = 0; n < kHalf; ++n) odd += kDctMatrix<N>.at[2 * k + 1][n] * differences[n];
      frequencies[2 * k] = even[k];
      frequencies[2 * k + 1] = odd;
    }
    return frequencies;
  }

  static Line<N> Inverse(const int16_t* frequencies, int stride) {
    // Doubling the stride makes the half-size transform see only the even frequencies, read where
    // they lie without a copy.
    const Line<kHalf> even = Dct<kHalf>::Inverse(frequencies, 2 * stride);
    Line<kHalf> odd{};
    for (int k = 1; k < N; k += 2) {
      for (int n = 0; n < kHalf; ++n) odd[n] += kDctMatrix<N>.at[k][n] * frequencies[k * stride];
    }
    Line<N> samples;
    for (int n = 0; n < kHalf; ++n) {
      // Even basis functions are symmetric about the middle and odd ones antisymmetric, so one
      // pair of sums gives both mirrored samples.
      samples[n] = even[n] + odd[n];
      samples[N - 1 - n] = even[n] - odd[n];
    }
    return samples;
  }
};

// Ends the recursion. The single matrix entry is 64, the gain of frequency 0, and a 1 x 1 matrix
// is its own transpose, so both directions share the product.
template <>
struct Dct<1> {
  static Line<1> Forward(const Line<1>& samples) { return {kDctMatrix<1>.at[0][0] * samples[0]}; }
  static Line<1> Inverse(const int16_t* frequencies, int) { return Forward({frequencies[0]}); }
};

// The products with `kDstMatrix`, factored by 29 + 55 = 84.
struct Dst {
  static constexpr int kSize = 4;

  static Line<4> Forward(const Line<4>& r) {
    // The weight 84 never appears: in the first output, r[3] gets 29 through a0 and 55 through a1.
    const int32_t a0 = r[0] + r[3], a1 = r[1] + r[3], a2 = r[0] - r[1], a3 = 74 * r[2];
    return {29 * a0 + 55 * a1 + a3, 74 * (r[0] + r[1] - r[3]), 29 * a2 + 55 * a0 - a3, 55 * a2 - 29 * a1 + a3};
  }

  static Line<4> Inverse(const int16_t* frequencies, int stride) {
    // Multiplies by the transposed matrix: output n combines the frequencies with column n, so the
    // first one weighs them 29, 74, 84 and 55.
    const Line<4> d = {frequencies[0], frequencies[stride], frequencies[2 * stride], frequencies[3 * stride]};
    const int32_t a0 = d[0] + d[2], a1 = d[2] + d[3], a2 = d[0] - d[3], a3 = 74 * d[1];
    return {29 * a0 + 55 * a1 + a3, 55 * a2 - 29 * a1 + a3, 74 * (d[0] - d[2] + d[3]), 55 * a0 + 29 * a2 - a3};
  }
};

// Transforms the rows of `src` into the columns of `dst`, so that two stages restore the orientation.
template <typename Transform, int N = Transform::kSize>
void ForwardStage(const int16_t* src, int16_t* dst, int shift) {
  for (int y = 0; y < N; ++y) {
    Line<N> samples;
    std::copy_n(src + y * N, N, samples.begin());
    const Line<N> frequencies = Transform::Forward(samples);
    // The cast does not saturate; the limit on residuals keeps values in range. At 8 bits a flat
    // row of 255 peaks at 64 * N * 255, which the row shift brings to 32640 for every N.
    for (int k = 0; k < N; ++k) dst[k * N + y] = static_cast<int16_t>(RoundShift(frequencies[k], shift));
  }
}

template <typename Transform, int N = Transform::kSize>
void Forward(const int16_t* residual, int16_t* coeffs, int bitDepth) {
  // The first stage reads the whole residual before the second writes a coefficient, which is what
  // lets both share a buffer.
  int16_t transposed[N * N];
  ForwardStage<Transform>(residual, transposed, FwdRowShift<N>(bitDepth));
  ForwardStage<Transform>(transposed, coeffs, kFwdColumnShift<N>);
}

template <typename Sample, size_t N>
void AddToPrediction(Sample* row, const std::array<int32_t, N>& residual, int bitDepth) {
  const int32_t maxSample = MaxSample(bitDepth);
  for (size_t x = 0; x < N; ++x) row[x] = static_cast<Sample>(std::clamp(row[x] + residual[x], 0, maxSample));
}

template <typename Transform, int N = Transform::kSize>
void Inverse(void* dst, const int16_t* coeffs, ptrdiff_t pitch, bool addToPrediction, int bitDepth) {
  // Columns go first, and their results are clipped to 16 bits before the row stage; moving or
  // dropping that clip changes the output for extreme coefficients. All coefficients are consumed
  // before `dst` is touched, so the two may overlap.
  int16_t rows[N][N];
  for (int u = 0; u < N; ++u) {
    const Line<N> column = Transform::Inverse(coeffs + u, N);
    for (int y = 0; y < N; ++y) rows[y][u] = Saturate16(RoundShift(column[y], kInvColumnShift));
  }
  for (int y = 0; y < N; ++y) {
    Line<N> residual = Transform::Inverse(rows[y], 1);
    for (int32_t& value : residual) value = RoundShift(value, InvRowShift(bitDepth));
    if (!addToPrediction) {
      // The cast comes before the pitch is added, since the pitch counts elements of whichever
      // type `dst` holds.
      std::ranges::transform(residual, static_cast<int16_t*>(dst) + y * pitch, Saturate16);
    } else if (bitDepth == 8) {
      AddToPrediction(static_cast<uint8_t*>(dst) + y * pitch, residual, bitDepth);
    } else {
      AddToPrediction(static_cast<uint16_t*>(dst) + y * pitch, residual, bitDepth);
    }
  }
}

int16_t LevelOf(int16_t coeff, int32_t magnitude) { return Saturate16(coeff < 0 ? -magnitude : magnitude); }

// The generic forms of the quantisation slots are the quantisers that the vector forms fall back on.
constexpr QuantKernel& QuantiseBlock = QuantFwdGeneric;
constexpr QuantDeltaKernel& QuantiseBlockWithRemainders = QuantFwdDeltaGeneric;

}  // namespace

int QuantFwdGeneric(const int16_t* coeffs, int16_t* levels, int count, int scale, int offset, int shift) {
  // `std::abs` works on the promoted int, so -32768 becomes 32768 without overflow. Working on
  // magnitudes makes the rounding symmetric about zero.
  for (int i = 0; i < count; ++i) levels[i] = LevelOf(coeffs[i], (std::abs(coeffs[i]) * scale + offset) >> shift);
  return std::max(count, 0);
}

int QuantFwdDeltaGeneric(const int16_t* coeffs, int16_t* levels, int32_t* remainders, int count, int scale, int offset,
                         int shift) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t scaled = std::abs(coeffs[i]) * scale;
    const int32_t magnitude = (scaled + offset) >> shift;
    levels[i] = LevelOf(coeffs[i], magnitude);
    // With coefficient -5, scale 20000, offset 40000 and shift 16, the magnitude is 140000 >> 16 =
    // 2 and the remainder (100000 - 131072) >> 8 = -122. The shift must be at least
    // `kRemainderBits`.
    remainders[i] = (scaled - (magnitude << shift)) >> (shift - kRemainderBits);
    sum += magnitude;
  }
  return static_cast<int>(sum);
}

void QuantInv_px(const int16_t* levels, int16_t* coeffs, int count, int scale, int offset, int shift) {
  // Any rounding comes from the offset: level -3 with scale 40, offset 8 and shift 4 gives -112 >>
  // 4 = -7.
  for (int i = 0; i < count; ++i) coeffs[i] = Saturate16((levels[i] * scale + offset) >> shift);
}

// Every row names px in its generic place, so this installer fills all the slots.
ZVX_DEFINE_FORMS(InstallTransform_px, TransformKernels, ZVX_TRANSFORM_FORMS, px)

}  // namespace H265Enc
