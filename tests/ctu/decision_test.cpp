// The rules of the mode decision. A stream decodes whether they hold or not.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "h265/src/ctu/inter/inter_decision.h"
#include "h265/src/ctu/split_statistics.h"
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
      {kB, 3, 1, kQp, 0},                              // but not a mean just a half above it
      {kP, 2, 3, kQp, 1},                              // which is halved in a P slice
      {kI, 3, 3, kQp, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    Scene scene(kFullSearch + "CollocatedDepthLimit=on", c.type, kQp);
    scene.PaintAll(Grey);
    for (H265Frame& reference : scene.references) {
      for (int part = 0; part < kMaxPartsInCtu; ++part) {
        reference.CuData()[part].depth =
            static_cast<uint8_t>(part < kMaxPartsInCtu / 4 ? c.firstQuarterDepth : c.otherDepth);
        reference.CuData()[part].qp = static_cast<int8_t>(c.collocatedQp);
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

  // `drift` moves the whole picture by that many luma samples to the right; it must be even.
  explicit MovedBlock(const std::string& settings, int drift = 0) : Scene(kFullSearch + settings, kP, kQp) {
    const auto texture = [](int component, int x, int y) { return 100 + Noise(component, x, y) / 4; };
    PaintAll(texture);
    Paint(source, [&](int component, int x, int y) {
      const bool inBlock = x / 8 == kX / 8 && y / 8 == kY / 8;
      return texture(component, x - (component == kLuma ? drift - inBlock : drift / 2), y);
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
  // Under a motion of the whole picture, which no merge candidate has, the best CU has no residual but is no skip.
  // That ends the search with ZeroCbfEarlyExit alone, not with EarlySkip.
  for (const char* settings : {"", "EarlySkip=on"}) {
    MovedBlock drifting(settings, 2);
    EXPECT_EQ(drifting.DepthOfBlock(), 3) << settings;
    EXPECT_EQ(drifting.RecordAt(drifting.kX, drifting.kY).mv[0], MotionVector::Of(-4, 0)) << settings;
  }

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

// A 4x4 spot of error in a picture that is otherwise predicted exactly. The CU stays whole, and the spot's TU is split
// as far as the thresholds of the CU's kind allow: a node is split only where its whole coding costs at least the
// threshold of its depth, and the other kind's thresholds are the other way round.
TEST(ModeDecision, SplitsATransformWhereItsCostReachesTheThresholdOfItsKindAndDepth) {
  constexpr double kAboveAnyCost = 1e12;
  constexpr int kX = 20, kY = 20, kFineQp = 22;
  const auto spot = [](int x, int y) { return x / 4 == kX / 4 && y / 4 == kY / 4 ? 60 : 0; };
  for (const SliceType type : {kP, kI}) {
    for (int deepest = 1; deepest <= 4; ++deepest) {
      Scene scene(kFullSearch + "MaxTuDepthIntra=5 MaxTuDepthInter=5 IntraRdCandidateRule=1", type, kFineQp);
      const Painter texture = [&](int component, int x, int y) {
        return type == kI ? 128 : 64 + Noise(component, x, y) / 2;
      };
      scene.PaintAll(texture);
      Paint(scene.source, [&](int component, int x, int y) {
        return texture(component, x, y) + (component == kLuma ? spot(x, y) : 0);
      });
      for (SplitThresholds* thresholds : {&scene.params.cuSplitThresholds, &scene.params.tuSplitThresholds}) {
        for (auto& kind : (*thresholds)[kFineQp]) kind.fill(kAboveAnyCost);
      }
      auto& own = scene.params.tuSplitThresholds[kFineQp][type != kI];
      auto& other = scene.params.tuSplitThresholds[kFineQp][type == kI];
      std::fill(own.begin(), own.begin() + deepest, 0);
      std::fill(other.begin() + deepest, other.end(), 0);
      scene.CodeCtu(0);
      EXPECT_EQ(scene.RecordAt(kX, kY).depth, 0);
      EXPECT_EQ(scene.RecordAt(kX, kY).trDepth, deepest) << "slice type " << int(type);
    }
  }
}

// The mean cost of a depth's CUs nearby counts each CU of this CTU 0.61 and each one of the finished CTUs around it
// 0.39.
TEST(ModeDecision, AveragesTheCostsOfCusNearbyWithMoreWeightForTheirOwnCtu) {
  constexpr int kDepth = 2;
  // Three CTUs in a row and three below them; the one in the middle of the lower row is coded.
  Scene scene("size=192x128 usage=1", kP, kQp);
  const auto set = [&](int address, uint64_t meanCost, uint32_t count) {
    scene.splitStats[address].meanCost[kDepth] = meanCost;
    scene.splitStats[address].count[kDepth] = count;
  };
  scene.site.InitCtu(scene.picture, scene.slice, 4);
  EXPECT_EQ(NearbyMeanCuCost(scene.site, kDepth), 0) << "no CU";
  set(5, 9000, 1);
  EXPECT_EQ(NearbyMeanCuCost(scene.site, kDepth), 0) << "a CTU that comes later";
  set(1, 500, 2);
  EXPECT_DOUBLE_EQ(NearbyMeanCuCost(scene.site, kDepth), 500) << "the CTU above";
  set(0, 100, 1);
  set(2, 300, 1);
  set(3, 1000, 3);
  const double neighbours = 100 + 2 * 500 + 300 + 3 * 1000;
  EXPECT_DOUBLE_EQ(NearbyMeanCuCost(scene.site, kDepth), neighbours / 7) << "the four neighbours";
  set(4, 2000, 2);
  EXPECT_DOUBLE_EQ(NearbyMeanCuCost(scene.site, kDepth), (0.61 * 4000 + 0.39 * neighbours) / (0.61 * 2 + 0.39 * 7));
  scene.slice.firstCtuAddr = 3;
  scene.site.InitCtu(scene.picture, scene.slice, 4);
  EXPECT_DOUBLE_EQ(NearbyMeanCuCost(scene.site, kDepth), (0.61 * 4000 + 0.39 * 3000) / (0.61 * 2 + 0.39 * 3))
      << "only the left neighbour in the slice";

  // The running mean of a CTU's own CUs is truncated.
  CtuSplitStats own;
  for (const double cost : {100.0, 101.0, 102.75}) RecordCuCost(own, kDepth, cost);
  EXPECT_EQ(own.count[kDepth], 3);
  EXPECT_EQ(own.meanCost[kDepth], 100) << "(100 x 2 + 102.75) / 3, of which the first two made 100";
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

// The inter decision of one CU in the first CTU, whose other CUs are intra unless a case makes them inter.
class InterTrial {
 public:
  // The pictures must be painted.
  explicit InterTrial(Scene& scene)
      : scene_(scene),
        tuCoder_(scene.site, rateEst_),
        compensator_(scene.site),
        decision_(scene.site, rateEst_, tuCoder_, compensator_) {
    scene.site.InitCtu(scene.picture, scene.slice, 0);
    std::fill_n(scene.site.cuData, kMaxPartsInCtu, CuPartData{.predMode = PredMode::kIntra});
  }

  void SetMotion(const QuadBlock& block, const Motion& motion) const {
    CuPartData record{.predMode = PredMode::kInter};
    record.SetMotion(motion);
    std::ranges::fill(scene_.site.Records(block), record);
  }

  const CuCandidate& Decide(const QuadBlock& cu) {
    tuCoder_.StartCtu();
    compensator_.StartCtu();
    decision_.StartCtu();
    const CabacContexts entry = scene_.StartContexts();
    return decision_.DecideInterCu(cu, entry);
  }

 private:
  Scene& scene_;
  H265RateEstimator rateEst_;
  TuCoder tuCoder_;
  MotionCompensator compensator_;
  InterDecision decision_;
};

// A rectangle of a CU, in samples from its corner, with a texture of its own and a shift from the source to the
// reference.
struct Region {
  int left;
  int top;
  int right;
  int bottom;
  MotionVector shift;  // in whole samples
  int contrast = 128;  // the texture's largest difference from grey

  // A texture keeps one sample inside its region, so that a PU which takes a whole region reads nothing of another one
  // through a shift of a sample.
  bool HasTextureAt(int x, int y) const { return x > left && x < right - 1 && y > top && y < bottom - 1; }
};

// A CU of regions that move apart, on grey and with grey chroma. The source has each region's texture, and the
// reference has it where the region's shift takes it.
void PaintRegions(Scene& scene, const QuadBlock& cu, const std::vector<Region>& regions) {
  const auto texture = [&](int x, int y) {
    for (int i = 0; i < static_cast<int>(regions.size()); ++i) {
      const Region& region = regions[i];
      if (region.HasTextureAt(x - cu.x, y - cu.y)) {
        return 128 + (Noise(kLuma, x + 64 * i, y) - 128) * region.contrast / 128;
      }
    }
    return 128;
  };
  Paint(scene.source, [&](int component, int x, int y) { return component == kLuma ? texture(x, y) : 128; });
  Paint(scene.references[0], [&](int component, int x, int y) {
    for (const Region& region : regions) {
      const int fromX = x - region.shift.x, fromY = y - region.shift.y;
      if (component == kLuma && region.HasTextureAt(fromX - cu.x, fromY - cu.y)) return texture(fromX, fromY);
    }
    return 128;
  });
}

const MotionVector kStill = MotionVector::Of(0, 0), kMoved = MotionVector::Of(1, 1);

// With free bits, a CU whose regions move apart is predicted exactly by each part mode that gives every region a PU
// of its own, and the first of those in the order of the trials wins: 2Nx2N, NxN, Nx2N, 2NxN, 2NxnU, 2NxnD, nRx2N,
// nLx2N.
TEST(InterDecision, TriesThePartModesInTheirOrder) {
  using enum PartMode;
  const struct {
    const char* settings;
    int depth;
    std::vector<Region> regions;
    PartMode expected;
  } kCases[] = {
      {"MaxCuDepth=3", 2, {{0, 0, 8, 8, kStill}, {8, 8, 16, 16, kMoved}}, kNxN},  // also Nx2N and 2NxN
      {"", 2, {{0, 0, 8, 8, kStill}, {8, 8, 16, 16, kMoved}}, kNx2N},             // also 2NxN
      {"", 1, {{0, 0, 8, 32, kStill}, {16, 0, 32, 32, kMoved}}, kNx2N},           // also nLx2N
      {"", 1, {{0, 0, 32, 8, kStill}, {0, 16, 32, 32, kMoved}}, k2NxN},           // also 2NxnU
      {"", 1, {{0, 0, 8, 8, kStill}, {8, 8, 32, 32, kMoved}}, k2NxnU},            // also nLx2N
      {"", 1, {{24, 0, 32, 8, kMoved}, {0, 8, 24, 32, kStill}}, k2NxnU},          // also nRx2N
      {"", 1, {{8, 0, 32, 24, kMoved}, {0, 24, 8, 32, kStill}}, k2NxnD},          // also nLx2N
      {"", 1, {{0, 0, 24, 24, kStill}, {24, 24, 32, 32, kMoved}}, k2NxnD},        // also nRx2N
  };
  for (const auto& c : kCases) {
    Scene scene(kFullSearch + "PartitionModes=3 Rdoq=off " + c.settings, kP, kQp);
    scene.slice.rd = {};
    QuadBlock cu = scene.site.Root();
    while (cu.depth < c.depth) cu = cu.Quarter(0);
    PaintRegions(scene, cu, c.regions);
    const auto trial = std::make_unique<InterTrial>(scene);
    const CuCandidate& best = trial->Decide(cu);
    EXPECT_EQ(best.cost, 0) << &c - kCases;
    EXPECT_EQ(best.pus[0].partMode, c.expected) << &c - kCases;
  }
}

// With free bits and ZeroCbfEarlyExit, the first part mode that wins without a residual ends the trials; one that
// does not win, ends nothing. A faint texture is too faint for a residual.
TEST(InterDecision, EndsThePartModesAtAWinnerWithoutResidual) {
  using enum PartMode;
  const struct {
    const char* name;
    std::vector<Region> regions;
    PartMode withExit;
    PartMode withoutExit;
  } kCases[] = {
      {"Nx2N leaves a faint error, and 2NxN none",
       {{0, 0, 8, 8, kStill}, {8, 0, 16, 8, kStill, 2}, {8, 8, 16, 16, kMoved}},
       kNx2N,
       k2NxN},
      {"2Nx2N takes the skipped CU's motion, and Nx2N moves apart",
       {{0, 0, 8, 8, kStill, 6}, {8, 8, 16, 16, kMoved, 2}},
       kNx2N,
       kNx2N},
  };
  for (const auto& c : kCases) {
    for (const bool exit : {true, false}) {
      Scene scene(kFullSearch + "PartitionModes=2 Rdoq=off ZeroCbfEarlyExit=" + (exit ? "on" : "off"), kP, kQp);
      scene.slice.rd = {};
      const QuadBlock cu = scene.site.Root().Quarter(0).Quarter(0);
      PaintRegions(scene, cu, c.regions);
      const auto trial = std::make_unique<InterTrial>(scene);
      const CuCandidate& best = trial->Decide(cu);
      EXPECT_FALSE(best.hasResidual) << c.name;
      EXPECT_EQ(best.pus[0].partMode, exit ? c.withExit : c.withoutExit) << c.name << ", exit " << exit;
    }
  }
}

// A searched vector that is no merge candidate is coded against the nearer of its two predictors, by the sum of the
// difference's components, and against the first one on a tie.
TEST(InterDecision, CodesAVectorAgainstTheNearerPredictorAndTheFirstOnATie) {
  const MotionVector motion = MotionVector::Of(12, -8);
  const struct {
    MotionVector left;  // the first predictor
    MotionVector above;
    int mvpIdx;
  } kCases[] = {
      {MotionVector::Of(20, -8), MotionVector::Of(12, 0), 0},
      {MotionVector::Of(20, -8), MotionVector::Of(12, -4), 1},
      {MotionVector::Of(16, -8), MotionVector::Of(4, -8), 0},
      {MotionVector::Of(8, -12), MotionVector::Of(14, -10), 1},
  };
  for (const auto& c : kCases) {
    Scene scene("size=128x64 usage=1", kP, kQp);
    const auto luma = [](int component, int x, int y) { return component == kLuma ? Noise(component, x, y) : 128; };
    Paint(scene.references[0], luma);
    Paint(scene.source,
          [&](int component, int x, int y) { return luma(component, x + motion.x / 4, y + motion.y / 4); });
    const auto trial = std::make_unique<InterTrial>(scene);
    const QuadBlock ctu = scene.site.Root();
    trial->SetMotion(ctu.Quarter(2), Motion::Uni(0, 0, c.left));
    trial->SetMotion(ctu.Quarter(1), Motion::Uni(0, 0, c.above));
    const CuPartData& pu = trial->Decide(ctu.Quarter(3)).pus[0];
    ASSERT_EQ(pu.mv[0], motion) << &c - kCases;
    EXPECT_FALSE(pu.merge) << &c - kCases;
    EXPECT_EQ(pu.mvpIdx[0], c.mvpIdx) << &c - kCases;
    EXPECT_EQ(pu.mvd[0], motion - (c.mvpIdx ? c.above : c.left)) << &c - kCases;
  }
}

// Bits that cost more than any error leave the CU skipped. Its cost then holds its chroma error in full where the
// decision prices chroma, and a quarter of it where the other candidates have no chroma cost.
TEST(InterDecision, WeighsTheChromaErrorOfASkippedCu) {
  constexpr int kChromaOffset = 3, kChromaError = 16 * 16 * kChromaOffset * kChromaOffset;
  for (const bool chromaRd : {false, true}) {
    const auto skipCost = [&](int chromaOffset) {
      Scene scene(std::string("size=128x64 usage=1 EarlySkip=off ChromaRd=") + (chromaRd ? "on" : "off"), kP, kQp);
      scene.slice.rd.lambda = 1000;
      Paint(scene.references[0],
            [](int component, int x, int y) { return component == kLuma ? Hills(kLuma, x, y) : 128; });
      // A quarter sample away from the skipped CU's motion, which is zero.
      Paint(scene.source, [&](int component, int x, int y) {
        if (component == kLuma)
          return static_cast<int>(128 + 60 * std::sin((x + 0.25) / 13.0) + 60 * std::sin(y / 12.0));
        return 128 + (component == kCb && x >= 16 && y >= 16 ? chromaOffset : 0);
      });
      const auto trial = std::make_unique<InterTrial>(scene);
      const CuCandidate& best = trial->Decide(scene.site.Root().Quarter(3));
      EXPECT_TRUE(best.IsSkip()) << "chroma RD " << chromaRd;
      return best.cost;
    };
    EXPECT_NEAR(skipCost(kChromaOffset) - skipCost(0), (chromaRd ? 1 : 0.25) * kChromaError, 1e-6) << chromaRd;
  }
}

}  // namespace
}  // namespace H265Enc
