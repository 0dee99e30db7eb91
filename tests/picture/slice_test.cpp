// The cutting of a picture into slices, and the multipliers.

#include <gtest/gtest.h>

#include <cmath>

#include "h265/src/picture/slice_setup.h"
#include "tests/picture/gop_run.h"

namespace H265Enc {
namespace {

std::vector<int> Boundaries(int columns, int rows, int slices, bool wpp) {
  H265EncoderParams params;
  params.ctuColumns = columns;
  params.ctuRows = rows;
  params.ctuCount = columns * rows;
  params.numSlices = slices;
  params.wpp = wpp;
  return SliceBoundaries(params);
}

TEST(Slices, AreEqualRunsUnlessWavefrontsForbidIt) {
  EXPECT_EQ(Boundaries(30, 17, 4, false), (std::vector{0, 127, 254, 381, 510}));
  EXPECT_EQ(Boundaries(30, 17, 4, true), (std::vector{0, 120, 240, 360, 510}));
  EXPECT_EQ(Boundaries(6, 2, 4, true), (std::vector{0, 3, 6, 9, 12}));
  EXPECT_EQ(Boundaries(7, 2, 5, true), (std::vector{0, 3, 7, 9, 11, 14}));
}

TEST(Slices, ThatStartInsideARowEndInItWithWavefronts) {
  for (int shape = 0; shape < 49; ++shape) {
    const int columns = 1 + shape % 7, rows = 1 + shape / 7;
    const auto endsInItsRow = [columns](int start, int next) {
      return start % columns == 0 || start / columns == (next - 1) / columns;
    };
    for (int slices = 1; slices <= columns * rows; ++slices) {
      SCOPED_TRACE(testing::Message() << columns << "x" << rows << ", " << slices << " slices");
      const std::vector<int> starts = Boundaries(columns, rows, slices, true);
      ASSERT_EQ(starts.size(), slices + 1u);
      ASSERT_EQ(starts.front(), 0);
      ASSERT_EQ(starts.back(), columns * rows);
      for (int i = 0; i < slices; ++i) {
        ASSERT_LT(starts[i], starts[i + 1]);
        ASSERT_TRUE(endsInItsRow(starts[i], starts[i + 1]));
      }
      // Equal runs that keep to it already stay as they are.
      const std::vector<int> equalRuns = Boundaries(columns, rows, slices, false);
      bool runsSuit = true;
      for (int i = 0; i < slices; ++i) runsSuit &= endsInItsRow(equalRuns[i], equalRuns[i + 1]);
      if (runsSuit) {
        ASSERT_EQ(starts, equalRuns);
      }
    }
  }
}

TEST(Slices, MultipliersFollowTheFramesPlace) {
  const GopSettings pyramid{.distance = 8, .pyramid = true};
  const struct {
    GopSettings gop;
    int displayIndex;
    int qp;
    double factor;
  } cases[] = {
      {{}, 0, 22, 0.57},
      {pyramid, 0, 22, 0.57 * 0.65},
      {{.references = 1}, 1, 32, 0.4624},
      {{}, 4, 32, 0.578},
      {{}, 1, 32, 0.4624 * 3},
      {{.references = 1, .pFramesAsB = true}, 1, 20, 0.4624 * 2},
      {{.distance = 3}, 1, 51, 0.4624 * 4},
      {pyramid, 8, 32, 0.442},
      {pyramid, 4, 33, 0.3536 * 3.5},
      {pyramid, 1, 40, 0.68 * 4},
  };
  for (const auto& c : cases) {
    const GopRun run(c.gop, 9);
    CodedPicture picture = run.At(c.displayIndex);
    SetSliceQp(run.params, picture.frame, c.qp, picture.slice);
    const RdLambdaSet& rd = picture.slice.rd;
    EXPECT_NEAR(rd.lambda * 256 / std::exp2((c.qp - 12) / 3.0), c.factor, 1e-6) << c.gop << ", " << c.displayIndex;
    EXPECT_NEAR(rd.motionLambda * rd.motionLambda / rd.lambda, 256, 1e-9);
    if (c.qp == 51) {
      EXPECT_DOUBLE_EQ(rd.chromaWeight, 4);
    }
  }
}

}  // namespace
}  // namespace H265Enc
