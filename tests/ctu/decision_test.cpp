// The rules of the mode decision. A stream decodes whether they hold or not.
#include <gtest/gtest.h>

#include "tests/ctu/scene.h"

namespace H265Enc {
namespace {

using enum SliceType;

constexpr int kQp = 40;

// Two CTUs of 64x64, and none of the shortcuts.
const std::string kFullSearch =
    "size=128x64 usage=1 PartitionModes=1 SkipSplitRule=1 SplitExitThreshold=0 ZeroCbfEarlyExit=off ";

TEST(ModeDecision, StartsAtTheDepthThatTheCollocatedCtusSuggest) {
  const struct {
    SliceType type;
    int firstQuarterDepth;
    int otherDepth;
    int collocatedQp;
    int expectedDepth;
  } kCases[] = {
      {kP, 0, 0, kQp - 1, 0}, {kP, 0, 0, kQp + 1, 0},
      {kP, 2, 2, kQp, 1},     {kP, 2, 2, kQp + 1, 2},  // a finer quantiser than before rules out larger CUs
      {kB, 3, 3, kQp, 2},     {kB, 2, 3, kQp, 2},      // so does a mean more than a half above the minimum
      {kP, 2, 3, kQp, 1},                              // which is halved in a P slice
      {kI, 3, 3, kQp, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    Scene scene(kFullSearch + "CollocatedDepthLimit=on", c.type, kQp);
    scene.PaintAll(Grey);
    for (const H265Frame& reference : scene.references) {
      for (int part = 0; part < kMaxPartsInCtu; ++part) {
        reference.cuData[part].depth =
            static_cast<uint8_t>(part < kMaxPartsInCtu / 4 ? c.firstQuarterDepth : c.otherDepth);
        reference.cuData[part].qp = static_cast<int8_t>(c.collocatedQp);
      }
    }
    scene.CodeCtu(0);
    EXPECT_EQ(scene.RecordAt(0, 0).depth, c.expectedDepth);
  }
}

// A still picture but for one 8x8 block of the second CTU. Its change is too faint for a residual and worth a vector,
// so every CU around it is best skipped, and better still split.
struct MovedBlock : Scene {
  static constexpr int kX = 88, kY = 24;

  explicit MovedBlock(const std::string& settings) : Scene(kFullSearch + settings, kP, kQp) {
    const auto texture = [](int component, int x, int y) { return 100 + Noise(component, x, y) / 4; };
    PaintAll(texture);
    Paint(source, [&](int component, int x, int y) {
      return texture(component, x + (component == kLuma && x / 8 == kX / 8 && y / 8 == kY / 8), y);
    });
    slice.rd.lambda = 1;
  }

  int DepthOfBlock() {
    CodeCtu(1);
    return RecordAt(kX, kY).depth;
  }
};

TEST(ModeDecision, FindsASmallMovedBlockUnlessASkippedCuEndsTheSearch) {
  MovedBlock scene("");
  EXPECT_EQ(scene.DepthOfBlock(), 3);
  EXPECT_EQ(scene.RecordAt(scene.kX, scene.kY).mv[0], MotionVector::Of(4, 0));

  for (const char* shortcut : {"SkipSplitRule=2", "ZeroCbfEarlyExit=on"}) {
    MovedBlock cut(shortcut);
    EXPECT_EQ(cut.DepthOfBlock(), 0) << shortcut;
    EXPECT_TRUE(cut.RecordAt(cut.kX, cut.kY).skip) << shortcut;
  }
}

TEST(ModeDecision, LeavesACuBelowTheThresholdOfItsQpKindAndDepthWhole) {
  constexpr double kAboveAnyCost = 1e12;
  MovedBlock scene("");
  scene.params.cuSplitThresholds[kQp + 1][1].fill(kAboveAnyCost);
  scene.params.cuSplitThresholds[kQp][0].fill(kAboveAnyCost);
  EXPECT_EQ(scene.DepthOfBlock(), 3);
  scene.params.cuSplitThresholds[kQp][1][2] = kAboveAnyCost;
  EXPECT_LT(scene.DepthOfBlock(), 3);
}

TEST(ModeDecision, LeavesACuThatIsCheapForItsNeighbourhoodWhole) {
  const auto depthBesideCostlyCus = [](int theirDepth, int firstCtuAddr) {
    MovedBlock scene("SplitExitThreshold=256");
    scene.splitStats[0].meanCost[theirDepth] = 1'000'000;
    scene.splitStats[0].count[theirDepth] = 4;
    scene.slice.firstCtuAddr = firstCtuAddr;
    return scene.DepthOfBlock();
  };
  EXPECT_LT(depthBesideCostlyCus(1, 0), 2);
  EXPECT_EQ(depthBesideCostlyCus(0, 0), 3) << "a whole CTU always tries its split";
  EXPECT_EQ(depthBesideCostlyCus(1, 1), 3) << "another slice does not count";
}

// The merge candidate leaves an error too small to code, and a searched vector none.
TEST(ModeDecision, EarlySkipSettlesForAMergeCandidateWithoutResidual) {
  for (const bool earlySkip : {false, true}) {
    Scene scene(kFullSearch + "SkipSplitRule=2 ZeroCbfEarlyExit=on EarlySkip=" + (earlySkip ? "on" : "off"), kP, kQp);
    scene.PaintAll(Hills);
    Paint(scene.source, [](int component, int x, int y) { return Hills(component, x + (component == kLuma), y); });
    scene.CodeCtu(0);
    EXPECT_EQ(scene.RecordAt(0, 0).skip, earlySkip);
    EXPECT_EQ(scene.RecordAt(0, 0).mv[0], MotionVector::Of(earlySkip ? 0 : 4, 0));
  }
}

// On a grey picture with free bits every choice costs nothing.
TEST(ModeDecision, SettlesTies) {
  for (const SliceType type : {kI, kP, kB}) {
    Scene scene(kFullSearch + "PartitionModes=3 Rdoq=off RdoqChroma=off RdoqCoefGroups=off", type, kQp);
    scene.PaintAll(Grey);
    scene.slice.rd = {};
    scene.CodeCtu(0);
    const CuPartData& cu = scene.RecordAt(0, 0);
    EXPECT_EQ(cu.depth, 0);
    EXPECT_EQ(cu.partMode, PartMode::k2Nx2N);
    if (type == kI) {
      EXPECT_EQ(cu.lumaIntraMode, 0) << "the first luma mode";
      EXPECT_EQ(cu.chromaIntraMode, kIntraDerived) << "the last chroma mode";
    } else {
      EXPECT_TRUE(cu.skip);
      EXPECT_EQ(cu.mergeIdx, 0);
    }
  }
}

// The final pass predicts afresh, so a wrong prediction in the ranking would only cost bits.
TEST(ModeDecision, FindsTheDirectionOfStripes) {
  const struct {
    int acrossX;
    int acrossY;
    int mode;
  } kStripes[] = {{0, 1, 10}, {1, -1, 18}, {1, 0, 26}};
  for (const char* source : {"IntraCandidateSource=1", "IntraCandidateSource=2"}) {
    for (const auto& stripes : kStripes) {
      Scene scene(std::string("size=96x64 usage=4 ") + source, kI, 22);
      scene.PaintAll(
          [&](int, int x, int y) { return Hills(kLuma, 6 * (stripes.acrossX * x + stripes.acrossY * y), 0); });
      scene.CodeCtu(4);
      EXPECT_EQ(scene.RecordAt(32, 32).lumaIntraMode, stripes.mode) << source;
    }
  }
}

}  // namespace
}  // namespace H265Enc
