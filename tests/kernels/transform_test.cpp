// The generic transforms against matrix products and the quantisers against their formulas; then every set against
// the generic one.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

using Square = std::vector<std::vector<int64_t>>;

// The members point to slots, not to kernels, so one row of the list picks the matching pair out
// of whichever kernel table a test has at hand.
struct Transform {
  std::string name;
  int size;
  FwdTransformKernel* TransformKernels::*forward;
  InvTransformKernel* TransformKernels::*inverse;
};

// The names do work: `MatrixOf` recognises the sine transform by "Dst4x4", and
// `EveryFormMatchesGeneric` puts "Fwd" or "Inv" before them to name its cases.
const Transform kTransforms[] = {{"Dst4x4", 4, &KernelTable::FwdDst4x4, &KernelTable::InvDst4x4},
                                 {"Dct4x4", 4, &KernelTable::FwdDct4x4, &KernelTable::InvDct4x4},
                                 {"Dct8x8", 8, &KernelTable::FwdDct8x8, &KernelTable::InvDct8x8},
                                 {"Dct16x16", 16, &KernelTable::FwdDct16x16, &KernelTable::InvDct16x16},
                                 {"Dct32x32", 32, &KernelTable::FwdDct32x32, &KernelTable::InvDct32x32}};

// Fills the square row by row, so at size 4 the step i = 5 asks for row 1, column 1. `entry` gets
// the row first.
Square Tabulate(int size, const std::function<int64_t(int row, int column)>& entry) {
  Square square(size, std::vector<int64_t>(size));
  for (int i = 0; i < size * size; ++i) square[i / size][i % size] = entry(i / size, i % size);
  return square;
}

// Each entry of H.265's DCT is, with the sign of its cosine, the entry of column 0 whose cosine has the same magnitude.
Square MatrixOf(const Transform& transform) {
  if (transform.name == "Dst4x4") return {{29, 55, 74, 84}, {74, 74, 0, -74}, {84, -29, -74, 55}, {55, -84, 74, -29}};
  return Tabulate(transform.size, [&](int k, int n) {
    // Place k belongs to the angle k * pi / 64, the one that column 0 of the 32-point matrix has
    // in row k.
    constexpr int kColumn0[] = {64, 90, 90, 90, 89, 88, 87, 85, 83, 82, 80, 78, 75, 73, 70, 67,
                                64, 61, 57, 54, 50, 46, 43, 38, 36, 31, 25, 22, 18, 13, 9,  4};
    const double cosine = std::cos((2 * n + 1) * k * std::numbers::pi / (2 * transform.size));
    // Recovers the angle from the cosine; the rounding removes the floating-point error. At size
    // 4, k = 1 and n = 1 give cos(3 pi / 8), hence index 24 and the entry 36; n = 2 gives the same
    // magnitude with a minus. The index stays below 32, because a cosine of zero would need (2n +
    // 1) * k to be an odd multiple of the size, which no k below a power of two allows.
    const int magnitude = kColumn0[std::lround(std::acos(std::abs(cosine)) * 64 / std::numbers::pi)];
    return cosine < 0 ? -magnitude : magnitude;
  });
}

Square Transposed(const Square& a) {
  return Tabulate(a.size(), [&](int y, int x) { return a[x][y]; });
}

// Multiplies in 64 bits, so that the sum cannot overflow, and rounds to the nearest with halves
// going up: at shift 3 a sum of 12 gives 2 and -12 gives -1. The shift must be at least 1, and the
// smallest in use is 1, for 4x4 blocks of 8 bits in the forward test.
Square ScaledProduct(const Square& a, const Square& b, int shift) {
  return Tabulate(a.size(), [&](int y, int x) {
    int64_t sum = 1 << (shift - 1);
    for (size_t i = 0; i < a.size(); ++i) sum += a[y][i] * b[i][x];
    return sum >> shift;
  });
}

int64_t Clip16(int64_t value) { return std::clamp<int64_t>(value, INT16_MIN, INT16_MAX); }

Square Clipped16(const Square& a) {
  return Tabulate(a.size(), [&](int y, int x) { return Clip16(a[y][x]); });
}

// Copies the block into 64-bit numbers, so the result stays as it was when a kernel later
// overwrites the block. `Sample` takes the column first, whereas `Tabulate` passes the row first.
template <typename T>
Square Read(Block<T> block, int size) {
  return Tabulate(size, [&](int y, int x) { return block.Sample(x, y); });
}

// A quarter of the blocks follow the signs of one basis function, which drives a sum to its limit.
int16_t* DrawBlock(Trial& trial, const Square& matrix, int low, int high) {
  const int size = matrix.size();
  int16_t* block = trial.Buffer<int16_t>(size * size, low, high);
  if (trial.Int(0, 3) != 0) return block;
  const auto& vertical = matrix[trial.Int(0, size - 1)];
  const auto& horizontal = matrix[trial.Int(0, size - 1)];
  // Takes `low` where the product of the two basis rows is negative and `high` elsewhere, so no
  // term of that output's sum is negative and the sum gets as large as the range allows. Zeros in
  // the sine matrix take `high` and add nothing.
  for (int i = 0; i < size * size; ++i) block[i] = vertical[i / size] * horizontal[i % size] < 0 ? low : high;
  return block;
}

int16_t* DrawResidual(Trial& trial, const Square& matrix, int bitDepth) {
  // The range of a difference between two samples: -255 to 255 at 8 bits, -1023 to 1023 at 10.
  return DrawBlock(trial, matrix, 1 - (1 << bitDepth), (1 << bitDepth) - 1);
}

// Small coefficients leave the output unclipped; the largest saturate both stages.
int16_t* DrawCoeffs(Trial& trial, const Square& transposedMatrix) {
  const int limit = trial.Pick({40, 600, INT16_MAX});
  // An inverse transform weighs the coefficients with the columns of the matrix, which are the
  // rows of the transposed one. `DrawBlock` picks its signs from rows, so it has to get the
  // transposed matrix to reach the limit.
  return DrawBlock(trial, transposedMatrix, -limit - 1, limit);
}

// The destination on either side of the call. When the kernel adds, `before` is the prediction
// from which the expected samples are computed.
struct InverseCall {
  Square before, after;
};

// Calls an inverse transform with one of its kinds of destination.
InverseCall CallInverse(InvTransformKernel* kernel, Trial& trial, int16_t* coeffs, int size, bool add, int bitDepth) {
  // The parameter is generic because the three kinds of destination have different sample types.
  // `before` must be read ahead of the call, which overwrites it.
  const auto call = [&](auto dst) {
    const Square before = Read(dst, size);
    kernel(dst.data, coeffs, dst.pitch, add, bitDepth);
    return InverseCall{before, Read(dst, size)};
  };
  // Adding at 8 bits goes to bytes, adding at 9 or 10 bits to 16-bit samples. Without adding the
  // output is a 16-bit residual.
  if (add && bitDepth == 8) return call(trial.Rows<uint8_t>(size, size, 0, 255));
  if (add) return call(trial.Rows<uint16_t>(size, size, 0, (1 << bitDepth) - 1));
  // Half of these calls write over their own coefficients. The others get a destination with small
  // values already in it, which would show if the kernel added to them.
  return call(trial.Int(0, 1) ? Block<int16_t>{coeffs, size, size, size} : trial.Rows<int16_t>(size, size, -9, 9));
}

constexpr int kTrials = 120;

TEST(Transform, GenericForwardIsTheMatrixProduct) {
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  for (const Transform& transform : kTransforms) {
    const Square matrix = MatrixOf(transform);
    // The sizes are powers of two, so the trailing zeros are the logarithm: 5 for 32.
    const int log2Size = std::countr_zero<unsigned>(transform.size);
    for (int seed = 0; seed < kTrials; ++seed) {
      Trial trial(seed);
      const int bitDepth = trial.Int(8, 10);
      const Block<int16_t> block{DrawResidual(trial, matrix, bitDepth), transform.size, transform.size, transform.size};
      // The expected result applies the transform along the rows first, then along the columns,
      // with rounding after each pass. For 4x4 at 8 bits the shifts are 1 and 8; for 32x32 at 10
      // bits they are 6 and 11. This line must stay before the kernel call, which works in place
      // and destroys the input.
      const Square rows = ScaledProduct(Read(block, transform.size), Transposed(matrix), log2Size + bitDepth - 9);
      (generic.*transform.forward)(block.data, block.data, bitDepth);
      ASSERT_EQ(Read(block, transform.size), ScaledProduct(matrix, rows, log2Size + 6))
          << transform.name << ", " << seed;
    }
  }
}

TEST(Transform, GenericInverseIsTheClippedMatrixProduct) {
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  for (const Transform& transform : kTransforms) {
    const Square matrix = MatrixOf(transform), transposed = Transposed(matrix);
    for (int seed = 0; seed < kTrials; ++seed) {
      Trial trial(seed);
      const int bitDepth = trial.Int(8, 10);
      const bool add = trial.Int(0, 1);
      const Block<int16_t> coeffs{DrawCoeffs(trial, transposed), transform.size, transform.size, transform.size};
      // The inverse goes the other way round, columns first, and clips to 16 bits between the
      // passes. The largest coefficients exceed that range here, so leaving the clipping out would
      // change the residual.
      const Square columns = Clipped16(ScaledProduct(transposed, Read(coeffs, transform.size), 7));
      // The second shift is 12 at 8 bits and 10 at 10 bits. The product is computed before the
      // call because the destination may be the coefficient buffer itself.
      const Square residual = ScaledProduct(columns, matrix, 20 - bitDepth);
      const InverseCall call =
          CallInverse(generic.*transform.inverse, trial, coeffs.data, transform.size, add, bitDepth);
      // The sum is clamped to the range of a sample, 0 to 255 at 8 bits. It counts only when the
      // kernel adds; otherwise `before` is no prediction and the clipped residual is compared
      // instead.
      const Square reconstruction = Tabulate(transform.size, [&](int y, int x) {
        return std::clamp<int64_t>(call.before[y][x] + residual[y][x], 0, (1 << bitDepth) - 1);
      });
      ASSERT_EQ(call.after, add ? reconstruction : Clipped16(residual)) << transform.name << ", " << seed;
    }
  }
}

// The quantisers with the caller's parameters at every bit depth. `QuantFwd` may run in place.
std::vector<SlotCase> QuantisationCases() {
  // Structured bindings go by position, and here `shift` comes before `offset`, while
  // `QuantParameters` further down has them the other way round. Both are plain integers, so the
  // compiler would not notice a mix-up.
  struct Parameters {
    int count, scale, shift, offset;
  };
  const auto draw = [](Trial& trial) {
    const int count = trial.Pick({0, 4, 16, 24, 64, 256, 1024});
    const int scale = trial.Pick({26214, 23302, 20560, 18396, 16384, 14564});
    // These are the limits that `DrawQuantParameters` reaches: 21 + 0 - 5 = 16 at QP 0 and size
    // 32, 21 + 8 - 2 = 27 at QP 51 and size 4.
    const int shift = trial.Int(16, 27);
    // One level is 1 << shift, or 512 << (shift - 9), so the offset is 171/512 or 85/512 of it,
    // about a third or a sixth. At shift 16 that makes 21888 or 10880.
    return Parameters{count, scale, shift, trial.Pick({85, 171}) << (shift - 9)};
  };
  const auto drawCoeffs = [](Trial& trial, int count) {
    const int limit = trial.Pick({3, 500, INT16_MAX});
    return trial.Buffer<int16_t>(count, -limit - 1, limit);
  };
  return {
      CaseOf(ZVX_SLOT(QuantFwd), 400,
             [=](auto kernel, Trial& trial) {
               const auto [count, scale, shift, offset] = draw(trial);
               int16_t* coeffs = drawCoeffs(trial, count);
               // Half of the calls quantise in place. A separate output starts at -1.
               int16_t* levels = trial.Int(0, 1) ? coeffs : trial.Buffer<int16_t>(count, -1, -1);
               trial.Record(kernel(coeffs, levels, count, scale, offset, shift));
             }),
      CaseOf(ZVX_SLOT(QuantFwdDelta), 400,
             [=](auto kernel, Trial& trial) {
               const auto [count, scale, shift, offset] = draw(trial);
               const int16_t* coeffs = drawCoeffs(trial, count);
               int16_t* levels = trial.Buffer<int16_t>(count, -1, -1);
               int32_t* remainders = trial.Buffer<int32_t>(count, -1, -1);
               trial.Record(kernel(coeffs, levels, remainders, count, scale, offset, shift));
             }),
  };
}

TEST(Transform, EveryFormMatchesGeneric) {
  std::vector<SlotCase> cases = QuantisationCases();
  for (const Transform& transform : kTransforms) {
    const Square matrix = MatrixOf(transform);
    // `transform` may be captured by reference, since the list it belongs to lives as long as the
    // program. `matrix` is local to this turn of the loop and has to be copied.
    cases.push_back({"Fwd" + transform.name, kTrials, [&transform, matrix](const KernelTable& table, Trial& trial) {
                       const int bitDepth = trial.Int(8, 10);
                       int16_t* residual = DrawResidual(trial, matrix, bitDepth);
                       int16_t* coeffs = trial.Int(0, 1) ? residual : DrawResidual(trial, matrix, bitDepth);
                       (table.*transform.forward)(residual, coeffs, bitDepth);
                     }});
    cases.push_back({"Inv" + transform.name, kTrials,
                     [&transform, transposed = Transposed(matrix)](const KernelTable& table, Trial& trial) {
                       const int bitDepth = trial.Int(8, 10);
                       const bool add = trial.Int(0, 1);
                       // The returned squares are dropped and no value is recorded, so the
                       // comparison rests on what the call leaves in the trial's buffers.
                       CallInverse(table.*transform.inverse, trial, DrawCoeffs(trial, transposed), transform.size, add,
                                   bitDepth);
                     }});
  }
  ExpectEveryFormMatchesGeneric(kTransformFamily, cases);
}

// Other tests draw bit depths from 8 to 10; 7 and 11 lie just outside. One block goes through both
// directions at each depth without being refilled, so a write by any of these calls shows in the
// comparison at the end. The generic set is not held to this.
TEST(Transform, VectorFormsWriteNothingAtOtherBitDepths) {
  ForEachRunnableSet([](KernelSet set, const KernelTable& table) {
    if (set == KernelSet::kGeneric) return;
    for (const Transform& transform : kTransforms) {
      const std::vector<int16_t> before(transform.size * transform.size, 77);
      std::vector<int16_t> block = before;
      for (const int bitDepth : {0, 7, 11, 16}) {
        (table.*transform.forward)(block.data(), block.data(), bitDepth);
        for (const bool add : {false, true}) {
          (table.*transform.inverse)(block.data(), before.data(), transform.size, add, bitDepth);
        }
      }
      EXPECT_EQ(block, before) << transform.name;
    }
  });
}

TEST(Quantisation, GenericFormsGiveTheWorkedExamples) {
  // Traced for 103: 103 * 16384 = 1687552, plus 21888 is 1709440, and shifted by 16 that gives
  // level 26. The remainder leaves out the offset: 1687552 - 26 * 65536 = -16384, shifted by 8, is
  // -64. With the smaller offset 10880 the same coefficient gives 25 and 192. The last two rows
  // exceed 16 bits: the level is clipped to 32767 or -32768, but the magnitude stays 65534.
  const struct {
    int16_t coeff;
    int scale, offset, shift, level, remainder, magnitude;
  } cases[] = {{0, 16384, 21888, 16, 0, 0, 0},
               {101, 16384, 21888, 16, 25, 64, 25},
               {103, 16384, 21888, 16, 26, -64, 26},
               {-103, 16384, 21888, 16, -26, -64, 26},
               {103, 16384, 10880, 16, 25, 192, 25},
               {-32768, 26214, 21888, 16, -13107, 0, 13107},
               {32767, 26214, 21888, 16, 13106, 153, 13106},
               {7296, 18396, 171 << 18, 27, 1, -1, 1},
               {32767, 512, 0, 8, 32767, 0, 65534},
               {-32767, 512, 0, 8, -32768, 0, 65534}};
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coeff);
    const std::vector<int16_t> coeffs(16, c.coeff), expected(16, c.level);
    std::vector<int16_t> plain(16), withRemainders(16);
    std::vector<int32_t> remainders(16);
    // The answer is 16 for every row, also for the one whose levels are all 0, so it is no count
    // of non-zero levels.
    EXPECT_EQ(generic.QuantFwd(coeffs.data(), plain.data(), 16, c.scale, c.offset, c.shift), 16);
    // This form answers the sum of the magnitudes before clipping: 16 * 65534 for the last two
    // rows, not 16 * 32767.
    EXPECT_EQ(
        generic.QuantFwdDelta(coeffs.data(), withRemainders.data(), remainders.data(), 16, c.scale, c.offset, c.shift),
        16 * c.magnitude);
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(withRemainders, expected);
    EXPECT_EQ(remainders, std::vector<int32_t>(16, c.remainder));
  }
}

// The caller's parameters: QP 0 to 51 at every block size, in I, P and B slices.
struct QuantParameters {
  int count, scale, offset, shift;
};

QuantParameters DrawQuantParameters(Trial& trial) {
  constexpr int kScales[] = {26214, 23302, 20560, 18396, 16384, 14564};
  const int qp = trial.Int(0, 51), log2Size = trial.Int(2, 5);
  // Six QP steps add 1 to the shift and `qp % 6` picks the scale between them. QP 27 at size 8
  // gives 21 + 4 - 3 = 22 with the scale 18396.
  const int shift = 21 + qp / 6 - log2Size;
  return {1 << (2 * log2Size), kScales[qp % 6], trial.Pick({85, 171}) << (shift - 9), shift};
}

TEST(Quantisation, GenericFormsFollowTheirFormula) {
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  for (int seed = 0; seed < 200; ++seed) {
    Trial trial(seed);
    const auto [count, scale, offset, shift] = DrawQuantParameters(trial);
    const int limit = trial.Pick({3, 500, INT16_MAX});
    const int16_t* coeffs = trial.Buffer<int16_t>(count, -limit - 1, limit);
    int16_t* plain = trial.Buffer<int16_t>(count, -1, -1);
    int16_t* levels = trial.Buffer<int16_t>(count, -1, -1);
    int32_t* remainders = trial.Buffer<int32_t>(count, -1, -1);
    generic.QuantFwd(coeffs, plain, count, scale, offset, shift);
    const int sum = generic.QuantFwdDelta(coeffs, levels, remainders, count, scale, offset, shift);
    int64_t expectedSum = 0;
    for (int i = 0; i < count; ++i) {
      // The offset is added to the magnitude and the sign is restored afterwards, so 103 and -103
      // round alike.
      const int64_t scaled = std::abs(int64_t{coeffs[i]}) * scale, magnitude = (scaled + offset) >> shift;
      const int64_t level = Clip16(coeffs[i] < 0 ? -magnitude : magnitude);
      ASSERT_EQ(plain[i], level) << seed << ", " << i;
      ASSERT_EQ(levels[i], level) << seed << ", " << i;
      // The remainder is in 1/256 of a level, so a quarter of a level is 64. It is negative where
      // the offset rounded up, and the shift rounds it down: -512 shifted by 19 gives -1.
      ASSERT_EQ(remainders[i], (scaled - (magnitude << shift)) >> (shift - 8)) << seed << ", " << i;
      expectedSum += magnitude;
    }
    EXPECT_EQ(sum, expectedSum) << seed;
  }
}

TEST(Quantisation, DequantisationFollowsItsFormula) {
  for (int seed = 0; seed < 400; ++seed) {
    Trial trial(seed);
    // 1 and 23 leave a rest after any step of 4, 8 or 16 values, and 0 must do without touching
    // the buffers.
    const int count = trial.Pick({0, 1, 16, 23, 256});
    const int scale = trial.Pick({40, 45, 51, 57, 64, 72}) << trial.Int(0, 9);
    const int shift = trial.Int(1, 4);
    const int offset = 1 << (shift - 1);
    const int limit = trial.Pick({3, 500, INT16_MAX});
    const int16_t* levels = trial.Buffer<int16_t>(count, -limit - 1, limit);
    int16_t* coeffs = trial.Buffer<int16_t>(count, -1, -1);
    QuantInv(levels, coeffs, count, scale, offset, shift);
    for (int i = 0; i < count; ++i) {
      // Here the offset is added to the signed product, unlike in the forward direction, so halves
      // go up for both signs: at scale 45 and shift 1, level 1 gives 23 and level -1 gives -22.
      ASSERT_EQ(coeffs[i], Clip16((int64_t{levels[i]} * scale + offset) >> shift)) << seed;
    }
  }
}

}  // namespace
}  // namespace H265Enc::Test
