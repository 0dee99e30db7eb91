// The distortion kernels: the generic forms and the wrappers against formulas, every set against the generic forms.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "h265/kernels/distortion_wrappers.h"
#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

// One listed block size with its two slots, held as pointers to members so that the same row can
// pick the slot from the table of any instruction set.
struct SadSize {
  int width;
  int height;
  SadFixedKernel* DistortionKernels::*fixed;
  SadPitchedKernel* DistortionKernels::*pitched;
};

#define ZVX_SAD_SIZE(w, h) {w, h, &DistortionKernels::SadFixed##w##x##h, &DistortionKernels::SadPitched##w##x##h},
constexpr SadSize kSizes[] = {ZVX_FOR_EACH_BLOCK_SIZE(ZVX_SAD_SIZE)};

using Bytes = Block<uint8_t>;

// Top-down, or now and then bottom-up.
template <typename T>
Block<T> EitherWayUp(Trial& trial, Block<T> block, int height) {
  // About one block in four is flipped: data then points at the last stored row and the pitch is
  // negative, so row 0 is the bottom row and the kernel has to step backwards through memory.
  return trial.Int(0, 3) ? block : Block<T>{&block.Sample(0, height - 1), -block.pitch, block.width, height};
}

Bytes Samples(Trial& trial, int width, int height) {
  return EitherWayUp(trial, trial.Rows<uint8_t>(width, height, 0, 255), height);
}

Bytes SamplesAtPitch(Trial& trial, int width, int height, int pitch) {
  // The buffer ends with the last sample of the last row, not with a full pitch: 64x64 at a pitch
  // of 71 takes 63 * 71 + 64 = 4,537 bytes.
  return {trial.Buffer<uint8_t>((height - 1) * pitch + width, 0, 255), pitch, width, height};
}

template <typename T>
int ModelSad(Block<T> a, Block<T> b, int width, int height) {
  int sum = 0;
  for (int i = 0; i < width * height; ++i)
    sum += std::abs(a.Sample(i % width, i / width) - b.Sample(i % width, i / width));
  return sum;
}

// An entry is -1 when row and column share an odd number of set bits: row 3, column 1 gives -1 and
// row 3, column 3 gives 1. This is the natural order of the Hadamard matrix.
int HadamardEntry(unsigned row, unsigned column) { return std::popcount(row & column) % 2 ? -1 : 1; }

// The sum of |H (A - B) H| for the tile at (left, top).
int ModelSatd(Bytes a, Bytes b, int size, int left = 0, int top = 0) {
  int sum = 0;
  // Each k stands for one coefficient, at row k / size and column k % size. The sum stays
  // unscaled, as in the kernels; halving and rounding belong to SatdBlock.
  for (int k = 0; k < size * size; ++k) {
    int coefficient = 0;
    for (int i = 0; i < size * size; ++i) {
      const int x = i % size, y = i / size;
      const int difference = a.Sample(left + x, top + y) - b.Sample(left + x, top + y);
      coefficient += HadamardEntry(k / size, y) * difference * HadamardEntry(x, k % size);
    }
    sum += std::abs(coefficient);
  }
  return sum;
}

// What the multi-reference SADs leave in an entry that they do not write.
constexpr int kUntouched = 7;

// The three results of `SadX3`, the four of `SadX4` and the one of `Sad16u`.
struct SizedSads {
  std::array<int, 8> actual;
  std::array<int, 8> expected;
};

// The four references of the multi-reference SADs. They share one pitch, and so one direction.
struct References {
  std::array<uint8_t*, 4> refs;
  int pitch;
};

References DrawReferences(Trial& trial, int width, int height) {
  // The sign is drawn once for all four references, since the kernels take a single pitch for
  // them.
  References references{{}, (width + trial.Int(0, 9)) * (trial.Int(0, 3) ? 1 : -1)};
  for (uint8_t*& ref : references.refs) {
    const Bytes rows = SamplesAtPitch(trial, width, height, std::abs(references.pitch));
    // With a negative pitch the reference has to start at the last stored row, or the kernel would
    // step out in front of the buffer.
    ref = references.pitch > 0 ? rows.data : &rows.Sample(0, height - 1);
  }
  return references;
}

// The same pair of `Sad16u`.
std::array<Block<int16_t>, 2> DrawWords(Trial& trial, int width, int height) {
  // Twelve-bit signed values keep each difference within 4,095, the same limit that the overflow
  // test uses.
  const auto a = EitherWayUp(trial, trial.Rows<int16_t>(width, height, -2048, 2047), height);
  return {a, EitherWayUp(trial, trial.Rows<int16_t>(width, height, -2048, 2047), height)};
}

SizedSads RunSizedSads(const KernelTable& table, Trial& trial, int width, int height) {
  SizedSads sads{};
  sads.actual.fill(kUntouched);
  const Bytes src = Samples(trial, width, height);
  const auto [refs, pitch] = DrawReferences(trial, width, height);
  table.SadX3(src.data, src.pitch, refs[0], refs[1], refs[2], pitch, width, height, &sads.actual[0]);
  table.SadX4(src.data, src.pitch, refs[0], refs[1], refs[2], refs[3], pitch, width, height, &sads.actual[3]);
  // Entries 0 to 2 belong to SadX3 and 3 to 6 to SadX4, which starts again at the first reference:
  // entry 5 is reference 2.
  for (int k = 0; k < 7; ++k)
    sads.expected[k] = ModelSad(src, {refs[k < 3 ? k : k - 3], pitch, width, height}, width, height);

  const auto [a, b] = DrawWords(trial, width, height);
  // The slot is declared for unsigned words but must treat them as signed, as the model does: -1
  // arrives as 65,535 and still lies 1 away from 0.
  sads.actual[7] = table.Sad16u(reinterpret_cast<uint16_t*>(a.data), a.pitch, reinterpret_cast<uint16_t*>(b.data),
                                b.pitch, width, height);
  sads.expected[7] = ModelSad(a, b, width, height);
  return sads;
}

TEST(Distortion, SadsOfEverySetMatchTheFormula) {
  ForEachRunnableSet([](KernelSet, const KernelTable& table) {
    for (const auto [width, height, fixed, pitched] : kSizes) {
      for (int seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << ", seed " << seed);
        Trial trial(seed * 1000 + width * height);
        const Bytes a = Samples(trial, width, height), b = Samples(trial, width, height);
        // The fixed kernels take no pitch for their second block, so the prediction has to be laid
        // out at kSadFixedPitch.
        const Bytes prediction = SamplesAtPitch(trial, width, height, kSadFixedPitch);
        ASSERT_EQ((table.*fixed)(a.data, prediction.data, a.pitch), ModelSad(a, prediction, width, height));
        ASSERT_EQ((table.*pitched)(a.data, b.data, a.pitch, b.pitch), ModelSad(a, b, width, height));
        const SizedSads sads = RunSizedSads(table, trial, width, height);
        ASSERT_EQ(sads.actual, sads.expected);
      }
    }
  });
}

TEST(Distortion, LargestSixteenBitSadDoesNotOverflow) {
  // A pitch of 0 makes each row read the same 64 words, so one row serves all heights. For 16x64
  // the sum is 4095 * 1024 = 4,193,280, far beyond 16 bits.
  const std::vector<uint16_t> white(64, 4095), black(64, 0);
  ForEachRunnableSet([&](KernelSet, const KernelTable& table) {
    for (const SadSize& size : kSizes) {
      EXPECT_EQ(table.Sad16u(white.data(), 0, black.data(), 0, size.width, size.height),
                4095 * size.width * size.height);
    }
  });
}

TEST(Distortion, OnlyGenericFormsTakeUnlistedSizes) {
  ForEachRunnableSet([](KernelSet set, const KernelTable& table) {
    // Sets up to SSSE3 use the forms that loop over any size. The later ones know the listed sizes
    // only: for others they leave the sums untouched, and Sad16u returns -1.
    const bool generic = set <= KernelSet::kSsse3;
    constexpr int u = kUntouched;
    for (const auto& [width, height] : {std::pair{16, 24}, {64, 8}, {8, 12}, {5, 7}, {100, 2}, {1, 1}}) {
      Trial trial(width);
      const SizedSads sads = RunSizedSads(table, trial, width, height);
      EXPECT_EQ(sads.actual, (generic ? sads.expected : std::array{u, u, u, u, u, u, u, -1})) << width << "x" << height;
    }
    // For an empty or negative size the generic forms write zeros and the later sets write
    // nothing. One sample is enough here because none may be read.
    for (const auto& [width, height] : {std::pair{0, 0}, {-4, 4}, {4, -4}}) {
      const uint8_t sample = 0;
      const uint16_t word = 0;
      int three[3] = {u, u, u}, four[4] = {u, u, u, u};
      table.SadX3(&sample, 0, &sample, &sample, &sample, 0, width, height, three);
      table.SadX4(&sample, 0, &sample, &sample, &sample, &sample, 0, width, height, four);
      EXPECT_EQ(std::ranges::count(three, generic ? 0 : u), 3);
      EXPECT_EQ(std::ranges::count(four, generic ? 0 : u), 4);
      EXPECT_EQ(table.Sad16u(&word, 0, &word, 0, width, height), generic ? 0 : -1) << width << "x" << height;
    }
  });
}

// The single slot on the left tile, then the pair slot.
std::array<int, 3> RunSatds(const KernelTable& table, int size, Bytes a, Bytes b) {
  // The single slot fills entry 0; the pair slot then writes entries 1 and 2 for the left and the
  // right tile.
  std::array<int, 3> sums{(size == 4 ? table.Satd4x4 : table.Satd8x8)(a.data, a.pitch, b.data, b.pitch)};
  (size == 4 ? table.Satd4x4Pair : table.Satd8x8Pair)(a.data, a.pitch, b.data, b.pitch, &sums[1]);
  return sums;
}

TEST(Distortion, GenericSatdIsTheMatrixProduct) {
  const KernelTable table = MakeKernelTable(KernelSet::kGeneric);
  for (int seed = 0; seed < 100; ++seed) {
    Trial trial(seed);
    const int size = trial.Pick({4, 8});
    const Bytes a = Samples(trial, 2 * size, size), b = Samples(trial, 2 * size, size);
    const int left = ModelSatd(a, b, size);
    // The left tile is expected twice, from the single slot and from the first half of the pair,
    // and then the tile that starts at x = size.
    ASSERT_EQ(RunSatds(table, size, a, b), (std::array{left, left, ModelSatd(a, b, size, size)})) << seed;
  }
}

// Each basis pattern at full contrast gives the largest coefficient; the matrix's own pattern gives the largest sum.
TEST(Distortion, LargestSatdsDoNotOverflow) {
  ForEachRunnableSet([](KernelSet, const KernelTable& table) {
    for (const int size : {4, 8}) {
      for (int basis = 0; basis < size * size; ++basis) {
        for (const bool spread : {false, true}) {
          uint8_t a[8 * 16], b[8 * 16];
          for (int i = 0; i < 8 * 16; ++i) {
            // Taking x modulo the tile size repeats the pattern across the 16 columns, so both
            // tiles of the pair hold it. For size 4 the rows from 4 on are not read.
            const int x = i % size, y = i / 16;
            // As size is a power of two, y and x occupy separate bits of the index, so one call
            // gives the product of a row pattern and a column pattern. The spread factor
            // multiplies in the matrix itself.
            const int sign = HadamardEntry(basis, y * size + x) * (spread ? HadamardEntry(x, y) : 1);
            a[i] = sign > 0 ? 255 : 0;
            b[i] = 255 - a[i];
          }
          // For size 8 a plain pattern puts everything into one coefficient, 255 * 64 = 16,320.
          // Spread out, all 64 coefficients have magnitude 255 * 8 = 2,040 and add up to 130,560,
          // more than 16 bits hold.
          const int sum = 255 * size * size * (spread ? size : 1);
          ASSERT_EQ(RunSatds(table, size, {a, 16, size, size}, {b, 16, size, size}), (std::array{sum, sum, sum}))
              << basis;
        }
      }
    }
  });
}

// Rows 0, 1, 4 and 5 of columns 0 and 4 against the rest: eight coefficients of 4,080 share a row of the transform (a
// column, transposed), beside a DC of -12,240. Eight such magnitudes would overflow a signed 16-bit lane.
TEST(Distortion, SatdOfEightLargeCoefficientsInALineDoesNotOverflow) {
  const auto marked = [](int along, int across) { return along % 4 < 2 && across % 4 == 0; };
  ForEachRunnableSet([&](KernelSet, const KernelTable& table) {
    for (const bool transposed : {false, true}) {
      uint8_t a[8 * 16], b[8 * 16];
      for (int i = 0; i < 8 * 16; ++i) {
        const int x = i % 8, y = i / 16;
        // Eight samples differ by 255 and 56 by -255, which gives the DC of -12,240. With the
        // seven other nonzero magnitudes of 4,080 the sum is 12,240 + 28,560 = 40,800.
        a[i] = (transposed ? marked(x, y) : marked(y, x)) ? 255 : 0;
        b[i] = 255 - a[i];
      }
      EXPECT_EQ(RunSatds(table, 8, {a, 16, 8, 8}, {b, 16, 8, 8}), (std::array{40800, 40800, 40800})) << transposed;
    }
  });
}

struct Histograms {
  uint16_t* of4x4;
  uint16_t* of8x8;
};

Histograms Analyze(const KernelTable& table, Trial& trial, Bytes plane, int width, int height) {
  const auto allocate = [&](int size) {
    // Only whole blocks have a histogram: a 30x30 plane has 7 * 7 of size 4, and a plane narrower
    // than a block has none. The nonzero filling shows whether the kernel clears the bins before
    // it counts.
    return trial.Buffer<uint16_t>(width / size * (height / size) * kGradientBins, 1, 999);
  };
  const Histograms histograms{allocate(4), allocate(8)};
  table.AnalyzeGradient8u(plane.data, histograms.of4x4, histograms.of8x8, width, height, plane.pitch);
  return histograms;
}

std::vector<SlotCase> SadCases() {
  std::vector<SlotCase> cases;
  for (const auto [width, height, fixed, pitched] : kSizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    cases.push_back(CaseOf("SadFixed" + size, fixed, 30, [=](auto kernel, Trial& trial) {
      const Bytes a = Samples(trial, width, height), prediction = SamplesAtPitch(trial, width, height, kSadFixedPitch);
      // Kernels that return their sum have it recorded, while those that write their results get a
      // buffer of the trial.
      trial.Record(kernel(a.data, prediction.data, a.pitch));
    }));
    cases.push_back(CaseOf("SadPitched" + size, pitched, 30, [=](auto kernel, Trial& trial) {
      const Bytes a = Samples(trial, width, height), b = Samples(trial, width, height);
      trial.Record(kernel(a.data, b.data, a.pitch, b.pitch));
    }));
  }
  const auto sadOfReferences = [](int count) {
    return [=](auto kernel, Trial& trial) {
      // These slots take the size as an argument, so it is drawn anew each time, and from the
      // listed sizes only, because the sets disagree on all others.
      const auto [width, height, fixed, pitched] = kSizes[trial.Int(0, std::size(kSizes) - 1)];
      const Bytes src = Samples(trial, width, height);
      const auto [refs, pitch] = DrawReferences(trial, width, height);
      int* sums = trial.Buffer<int>(count, kUntouched, kUntouched);
      // One lambda serves both slots, and the kernel's type decides at compile time whether a
      // fourth reference is passed.
      if constexpr (std::is_same_v<decltype(kernel), SadX3Kernel*>) {
        kernel(src.data, src.pitch, refs[0], refs[1], refs[2], pitch, width, height, sums);
      } else {
        kernel(src.data, src.pitch, refs[0], refs[1], refs[2], refs[3], pitch, width, height, sums);
      }
    };
  };
  cases.push_back(CaseOf(ZVX_SLOT(SadX3), 200, sadOfReferences(3)));
  cases.push_back(CaseOf(ZVX_SLOT(SadX4), 200, sadOfReferences(4)));
  cases.push_back(CaseOf(ZVX_SLOT(Sad16u), 200, [](auto kernel, Trial& trial) {
    const auto [width, height, fixed, pitched] = kSizes[trial.Int(0, std::size(kSizes) - 1)];
    const auto [a, b] = DrawWords(trial, width, height);
    trial.Record(kernel(reinterpret_cast<uint16_t*>(a.data), a.pitch, reinterpret_cast<uint16_t*>(b.data), b.pitch,
                        width, height));
  }));
  return cases;
}

std::vector<SlotCase> SatdCases() {
  // The pair's blocks side by side, or a tile of its own, so that the address checks see the single slot's footprint.
  const auto satd = [](int size, int tiles) {
    return [=](auto kernel, Trial& trial) {
      const Bytes a = Samples(trial, tiles * size, size), b = Samples(trial, tiles * size, size);
      if constexpr (std::is_same_v<decltype(kernel), SatdKernel*>) {
        trial.Record(kernel(a.data, a.pitch, b.data, b.pitch));
      } else {
        // A SATD is never negative, so a result that was not written would still show as -1.
        kernel(a.data, a.pitch, b.data, b.pitch, trial.Buffer<int>(2, -1, -1));
      }
    };
  };
  return {CaseOf(ZVX_SLOT(Satd4x4), 300, satd(4, 1)), CaseOf(ZVX_SLOT(Satd8x8), 300, satd(8, 1)),
          CaseOf(ZVX_SLOT(Satd4x4Pair), 300, satd(4, 2)), CaseOf(ZVX_SLOT(Satd8x8Pair), 300, satd(8, 2))};
}

TEST(Distortion, EveryFormMatchesGeneric) {
  std::vector<SlotCase> cases = SadCases();
  std::ranges::move(SatdCases(), std::back_inserter(cases));
  cases.push_back({"AnalyzeGradient8u", 100, [](const KernelTable& table, Trial& trial) {
                     // Sizes from 1 up include planes smaller than a block and planes whose last
                     // columns or rows fill no block.
                     const int width = trial.Int(1, 40), height = trial.Int(1, 40);
                     Analyze(table, trial, trial.Rows<uint8_t>(width, height, 0, 255), width, height);
                   }});
  ExpectEveryFormMatchesGeneric(kDistortionFamily, cases);
}

// The histogram of the block at (left, top), or nothing if a gradient lies too near a bin's border for real numbers to
// settle where rounding puts it.
std::vector<uint16_t> ModelHistogram(Bytes plane, int width, int height, int left, int top, int size) {
  constexpr double kPi = std::numbers::pi;
  // An approximation meant for |z| up to 1: at 1 it gives 0.78125 where the true value is 0.7854.
  // The model has to use the same one, since the exact arctangent would put some gradients into
  // other bins.
  const auto arctan = [](double z) { return z / (1 + 0.28 * z * z); };
  std::vector<uint16_t> histogram(kGradientBins);
  for (int i = 0; i < size * size; ++i) {
    double h = 0, v = 0;
    for (int tap = 0; tap < 9; ++tap) {
      const int dx = tap % 3 - 1, dy = tap / 3 - 1;
      const int sample =
          plane.Sample(std::clamp(left + i % size + dx, 0, width - 1), std::clamp(top + i / size + dy, 0, height - 1));
      // Sobel weights, with the middle tap counting double: h is the left column minus the right
      // one, and v is the row below minus the row above.
      h -= dx * (dy ? 1 : 2) * sample;
      v += dy * (dx ? 1 : 2) * sample;
    }
    // A flat spot has no direction and adds nothing; without this the quotient below would be 0 /
    // 0.
    if (h == 0 && v == 0) continue;
    // The larger gradient is always the divisor, which keeps the quotient within 1 and the divisor
    // away from zero.
    const double angle = v * v >= h * h ? kPi + arctan(h / v) : 1.5 * kPi - arctan(v / h);
    // Spreads half a turn over the angular modes 2 to 34. With h = 0 the angle is pi and the mode
    // 10.25, so bin 10; with v = 0 it is 26.75, so bin 26; with h = v it is about 18.46, so bin
    // 18.
    const double mode = (angle - 0.75 * kPi) * 33 / kPi + 2;
    if (std::abs(mode - std::round(mode)) < 1e-4) return {};
    uint16_t& bin = histogram[static_cast<int>(mode)];
    // The bin saturates instead of wrapping, and the amount added is |h| + |v|, not the length of
    // the gradient.
    bin = static_cast<uint16_t>(std::min(bin + std::abs(h) + std::abs(v), 65535.0));
  }
  return histogram;
}

TEST(Distortion, GenericGradientsMatchTheFormula) {
  const KernelTable table = MakeKernelTable(KernelSet::kGeneric);
  int compared = 0;
  for (int seed = 0; seed < 40; ++seed) {
    Trial trial(seed);
    const int width = trial.Int(4, 30), height = trial.Int(4, 30);
    const Bytes plane = trial.Rows<uint8_t>(width, height, 0, 255);
    const Histograms histograms = Analyze(table, trial, plane, width, height);
    for (const int size : {4, 8}) {
      const int columns = width / size;
      for (int i = 0; i < columns * (height / size); ++i) {
        const auto expected = ModelHistogram(plane, width, height, i % columns * size, i / columns * size, size);
        const uint16_t* actual = (size == 4 ? histograms.of4x4 : histograms.of8x8) + i * kGradientBins;
        // An undecided block gives an empty expectation, so an empty range is compared and the
        // block is not counted.
        ASSERT_EQ(std::vector(actual, actual + expected.size()), expected) << "seed " << seed << ", block " << i;
        compared += !expected.empty();
      }
    }
  }
  // Guards against a model that skips nearly everything, which would let the test pass without
  // comparing much.
  EXPECT_GT(compared, 400);
}

TEST(Distortion, DiagonalStripesSaturateTheirBin) {
  ForEachRunnableSet([](KernelSet, const KernelTable& table) {
    Trial trial(0);
    const Bytes plane = trial.Rows<uint8_t>(32, 32, 0, 0);
    // Stripes three samples wide along the diagonal. The 36 keeps the left side of the remainder
    // positive, as i % 32 - i / 32 goes down to -31.
    for (int i = 0; i < 32 * 32; ++i) plane.Sample(i % 32, i / 32) = (i % 32 - i / 32 + 36) % 6 < 3 ? 255 : 0;
    // In the block at (16, 16), 43 of the 64 samples have |h| = |v| = 765. They add 43 * 1,530 =
    // 65,790 to bin 18, just over the limit of 65,535.
    EXPECT_EQ(Analyze(table, trial, plane, 32, 32).of8x8[(2 * 4 + 2) * kGradientBins + 18], 65535);
  });
}

TEST(Distortion, SinglePrecisionMovesOneGradientOfAnInnerBlock) {
  ForEachRunnableSet([](KernelSet set, const KernelTable& table) {
    for (const int block : {0, 1}) {
      Trial trial(0);
      const Bytes plane = trial.Rows<uint8_t>(16, 16, 0, 0);
      // Puts the samples into the 4x4 block at (0, 0) or the one at (4, 4), which is block 5 in a
      // plane four blocks wide.
      const Bytes corner = plane.Crop(4 * block, 4 * block);
      corner.Sample(0, 0) = 200;
      corner.Sample(0, 1) = 216;
      corner.Sample(0, 2) = 255;
      corner.Sample(1, 2) = 240;
      const uint16_t* histogram = Analyze(table, trial, plane, 16, 16).of4x4 + block * 5 * kGradientBins;
      // The sample at (1, 1) of the block has h = 200 + 2 * 216 + 255 = 887 and v = 255 + 2 * 240
      // - 200 = 535, which lands almost exactly on mode 21. The SSE4 and later sets round it up
      // into bin 21 in the inner block; elsewhere it stays below.
      EXPECT_EQ(histogram[21], block == 1 && set >= KernelSet::kSse4 ? 887 + 535 : 0) << block;
    }
  });
}

class DistortionWrappers : public testing::Test {
 protected:
  void SetUp() override {
    // The wrappers take no table as an argument and use the shared one, so it has to be filled
    // before any of them is called.
    InitKernelTable();
    // Noise, so that no two sizes have the same sum.
    for (int i = 0; i < 64 * 64; ++i) a_.Sample(i % 64, i / 64) = trial_.Int(0, 255);
  }

  // Declared before the two blocks, which draw their buffers from it.
  Trial trial_{1};
  const Bytes a_ = SamplesAtPitch(trial_, 64, 64, 71);
  const Bytes b_ = SamplesAtPitch(trial_, 64, 64, kSadFixedPitch);
};

TEST_F(DistortionWrappers, SadsPickTheSizeOrTheTallestOfItsWidth) {
  const auto expectSads = [&](int width, int height, int expected) {
    EXPECT_EQ(SadFixedBySize(a_.data, b_.data, a_.pitch, width, height), expected) << width << "x" << height;
    EXPECT_EQ(SadPitchedBySize(a_.data, a_.pitch, b_.data, b_.pitch, width, height), expected)
        << width << "x" << height;
  };
  for (const SadSize& size : kSizes) expectSads(size.width, size.height, ModelSad(a_, b_, size.width, size.height));
  // An unlisted height is measured over the tallest listed block of that width, even when it is
  // smaller or negative. A caller asking for 16x24 therefore needs 64 readable rows.
  expectSads(16, 24, ModelSad(a_, b_, 16, 64));
  expectSads(4, 5, ModelSad(a_, b_, 4, 16));
  expectSads(12, -4, ModelSad(a_, b_, 12, 16));
  expectSads(8, 128, ModelSad(a_, b_, 8, 32));
  // A width that is not listed has no kernel to fall back on, and the result is -1.
  for (const int width : {40, 5, 0, -4, 128}) expectSads(width, 16, -1);
}

TEST_F(DistortionWrappers, SatdRoundsEachTile) {
  for (const SadSize& size : kSizes) {
    // Tiles of 8 are used only when both sides are multiples of 8, so 16x4 and 12x16 are covered
    // by tiles of 4.
    const int tile = size.width % 8 || size.height % 8 ? 4 : 8;
    int expected = 0;
    for (int y = 0; y < size.height; y += tile) {
      // A 4x4 tile adds (sum + 1) / 2 and an 8x8 tile (sum + 2) / 4, so a sum of 16,320 in an 8x8
      // tile counts as 4,080. Rounding comes before the tiles are added up.
      for (int x = 0; x < size.width; x += tile) expected += (ModelSatd(a_, b_, tile, x, y) + tile / 4) / (tile / 2);
    }
    EXPECT_EQ(SatdBlock(a_.data, a_.pitch, b_.data, b_.pitch, size.width, size.height), expected)
        << size.width << "x" << size.height;
  }
  // A height of 0 holds no tile, so the sum stays 0 and no error value is returned.
  EXPECT_EQ(SatdBlock(a_.data, a_.pitch, b_.data, b_.pitch, 8, 0), 0);
}

}  // namespace
}  // namespace H265Enc::Test
