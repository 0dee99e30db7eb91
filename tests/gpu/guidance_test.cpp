// What the CTU coder makes of hand-written GPU results.

#include <gtest/gtest.h>

#include "h265/src/analysis/gpu_me_results.h"
#include "h265/src/ctu/gpu_guidance.h"

namespace H265Enc {
namespace {

// Storage for one GPU result table, seen by the code under test as bytes with a pitch of one whole
// row. The view points into the rows, so a test can change an entry after the fixture has handed
// the table over.
template <typename Element>
struct Table {
  operator BlockTable<Element>() const { return {reinterpret_cast<const std::byte*>(rows), sizeof rows[0]}; }

  Element rows[16][64]{};
};

// The CTU at (32, 32) of a B slice with one reference in each list.
class GpuGuidance : public testing::Test {
 protected:
  GpuGuidance() {
    for (int list = 0; list < kNumRefLists; ++list) {
      // One vector table serves both lists and all block sizes, while each list and size has
      // distortions of its own.
      references[list].vectors.fill(vectors);
      for (int size = 0; size < kGpuBlockSizeCount; ++size)
        references[list].distortions[size] = distortions[list][size];
      results.references[list][0] = &references[list];
    }
    results.intraEstimates = intraEstimates;
    results.histograms4x4 = histograms4x4;
    results.histograms8x8 = histograms8x8;
    picture.gpuResults = &results;
    slice.type = SliceType::kB;
    slice.numRefIdx = {1, 1};
    site->picture = &picture;
    site->slice = &slice;
    // Tables are indexed by position in the picture, so this CTU starts at row and column 2 of the
    // 16x16 tables, 4 of the 8x8 ones and 8 of the 4x4 ones.
    site->ctuX = site->ctuY = 32;
  }

  static QuadBlock Square(int x, int y, int log2Size) { return {x, y, log2Size, 0, 0, 0}; }

  Table<MotionVector> vectors;
  Table<int32_t> distortions[kNumRefLists][kGpuBlockSizeCount];
  Table<IntraEstimate> intraEstimates;
  Table<GradientHistogram> histograms4x4, histograms8x8;
  GpuReferenceResults references[kNumRefLists];
  GpuMeResults results;

  H265EncoderParams params;
  H265SPS sps{};
  H265PPS pps{};
  H265Slice slice;
  PictureCoding picture;
  const std::unique_ptr<CtuSite> site = std::make_unique<CtuSite>(params, sps, pps);
};

TEST_F(GpuGuidance, ThePrescreenWeighsIntraOncePerListAgainstTheBestInterEstimate) {
  params.intraPrescreenRatio = 512;
  for (int list = 0; list < kNumRefLists; ++list) {
    // The CU at (24, 8) of the CTU lies at (56, 40) in the picture: row 2, column 3 in 16x16
    // blocks and row 5, column 7 in 8x8 blocks.
    distortions[list][kGpu16x16].rows[2][3] = 300;
    distortions[list][kGpu8x8].rows[5][7] = list == 0 ? 400 : 100;
  }
  for (const QuadBlock& cu : {Square(24, 8, 3), Square(16, 0, 4), Square(0, 0, 5)}) {
    // The best inter estimate is the 100 of list 1, doubled by the ratio to 200. Intra counts once
    // for each of two lists, so 2 * 99 = 198 passes and 2 * 100 = 200 does not.
    intraEstimates.rows[2][3].cost = 99;
    EXPECT_TRUE(PassesIntraPrescreen(*site, cu));
    intraEstimates.rows[2][3].cost = 100;
    EXPECT_FALSE(PassesIntraPrescreen(*site, cu));
  }
  slice.type = SliceType::kP;
  // With list 0 alone the best inter estimate is 300, doubled to 600, and intra counts once, so
  // 599 still passes.
  intraEstimates.rows[2][3].cost = 599;
  EXPECT_TRUE(PassesIntraPrescreen(*site, Square(0, 0, 5)));
  EXPECT_FALSE(PassesIntraPrescreen(*site, Square(0, 0, 6))) << "it sees its first macroblock only";
}

TEST_F(GpuGuidance, IntraCandidatesAreTheLargestAngularBins) {
  params.intraCandidatesStage1.fill(2);
  histograms4x4.rows[9][10][kIntraDc] = 9;
  // The larger DC bin is no angular mode and is passed over. Bin 34 comes first, and the second
  // place goes to mode 2, the lowest of the angular bins tied at zero.
  histograms4x4.rows[9][10][34] = 1;
  EXPECT_EQ(GpuIntraCandidates(*site, Square(8, 4, 2)), 1ull << 34 | 1ull << 2);

  // The 16x16 block adds up four histograms. Bin 10 reaches 80,000, which would wrap to 14,464 in
  // 16 bits and lose; bins 20 and 30 tie at 50,000 and the lower one is taken.
  histograms8x8.rows[4][6][10] = histograms8x8.rows[5][7][10] = 40000;
  histograms8x8.rows[4][7][20] = histograms8x8.rows[5][6][30] = 50000;
  EXPECT_EQ(GpuIntraCandidates(*site, Square(16, 0, 4)), 1ull << 10 | 1ull << 20);
}

TEST_F(GpuGuidance, OnlyLargePusMoveTheirVector) {
  MotionRates rates;
  rates.SetLambda(1);
  const auto seeded = [&](const PuRect& rect, MotionVector predictor) {
    return GpuSeededVector(*site, rect, 1, 0, rates, {predictor, predictor});
  };
  // The PUs start at (32, 48) in the picture, which is row 3 in both tables, but column 2 in
  // blocks 16 wide and column 1 in blocks 32 wide.
  const MotionVector seed = vectors.rows[3][1] = vectors.rows[3][2] = {100, -100};
  distortions[1][kGpu16x16].rows[3][2] = 50;
  const VectorCost small = seeded({0, 16, 16, 16}, {101, -100});
  EXPECT_EQ(small.mv, seed);
  EXPECT_EQ(small.cost, 50 + rates.OfMvd(seed, {MotionVector{101, -100}, MotionVector{101, -100}}));

  const PuRect large{0, 16, 32, 16};
  EXPECT_EQ(seeded(large, {}).mv, (MotionVector{99, -101})) << "the first wins a tie";
  EXPECT_EQ(seeded(large, {101, -100}).mv, (MotionVector{101, -100}));
  // Each block has a run of kRefinedDistortionStride entries, so this is column 1. Its first nine
  // go row by row around the seed: entry 6 is one left and one down, (99, -99).
  int32_t* const around = &distortions[1][kGpu32x16].rows[3][kRefinedDistortionStride];
  std::fill_n(around, 9, 70);
  around[6] = 0;
  EXPECT_EQ(seeded(large, {101, -100}).mv, (MotionVector{99, -99}));

  for (const PuRect& rect : {PuRect{0, 0, 64, 32}, {0, 0, 32, 24}, {0, 0, 16, 4}}) EXPECT_FALSE(HasGpuVectors(rect));
}

}  // namespace
}  // namespace H265Enc
