/*
 * Runs a host's records through the steps of Init and checks the encoder parameters that come out.
 * The tests build a Host, change a few of its fields and construct an Initialised, which reads,
 * settles and derives in that order, then compare selected parameters with expected values. One
 * table covers geometry, threads, GOP and search settings, another test translates option codes to
 * enums, and the last samples the split thresholds at single QPs. Each case has a Host of its own,
 * so cases share no state.
 */
#include "h265/src/params/derive_params.h"

#include <cmath>
#include <vector>

#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

// Without captures the lambda converts to the plain function pointer that the table holds. The
// braces forbid narrowing, so a field whose type does not fit an int fails to compile; comparisons
// of enums become 0 or 1.
#define READ(...) [](const H265EncoderParams& p) { return std::vector<int>{__VA_ARGS__}; }

TEST(DeriveParams, Cases) {
  // clang-format off
  const struct {
    const char* name;
    // Changes only what the case is about. An IntraCandidateSource above 255 carries a mode step:
    // 259 is 256 + 3 and gives step 3, while 512 has a low byte of 0 and gives step 1.
    void (*ask)(Host&);
    std::vector<int> (*read)(const H265EncoderParams&);
    // In the order of the reads. With CTUs of 64, 1920x1088 has 1920 / 64 = 30 columns and 1088 /
    // 64 = 17 rows, and parts of 4 make 16 x 16 = 256 per CTU. Crops are distances from the edges:
    // offset 2 and height 1080 leave 1088 - 2 - 1080 = 6 at the bottom, while an unset width
    // leaves 0 on the right.
    std::vector<int> expected;
  } cases[] = {
      {"CTUs of 64", HOST(h.codec.targetUsage = 1),
       READ(p.ctuColumns, p.ctuRows, p.minCuSize, p.maxCuDepth, p.partDepth, p.numPartsInCtu), {30, 17, 8, 3, 4, 256}},
      {"parts below the smallest CU", HOST(h.options.Log2MaxCuSize = 6),
       READ(p.minCuSize, p.maxCuDepth, p.partSize, p.partDepth), {16, 2, 4, 4}},
      {"larger parts limit the TU depth", HOST(h.options.MaxCuDepth = 2; h.options.Log2MinTuSize = 3; h.options.MaxTuDepthInter = 5),
       READ(p.partSize, p.numPartsInCtu, p.maxTuDepthInter, p.maxTuDepthIntra), {8, 16, 3, 2}},
      {"asymmetric parts above the smallest CU", HOST(h.options.PartitionModes = 3),
       READ(p.ampAtDepth[0], p.ampAtDepth[1], p.ampAtDepth[2]), {1, 1, 0}},
      {"crops", HOST(h.format.cropX = 4; h.format.cropY = 2; h.format.cropHeight = 1080),
       READ(p.cropLeft, p.cropRight, p.cropTop, p.cropBottom), {4, 0, 2, 6}},
      {"wavefronts", HOST(), READ(p.wpp, p.numThreads, p.rowMode), {1, 8, 0}},
      {"rows with slices", HOST(h.codec.sliceCount = 2), READ(p.wpp, p.numThreads, p.rowMode), {1, 8, 1}},
      {"one thread", HOST(h.options.ThreadCount = 1), READ(p.wpp, p.numThreads, p.rowMode), {0, 1, 1}},
      {"no wavefronts", HOST(h.options.Wpp = kOptionOff), READ(p.wpp, p.numThreads), {0, 1}},
      {"threads by columns", HOST(h.format.width = 160), READ(p.numThreads), {3}},
      {"threads by rows", HOST(h.format.height = 32), READ(p.wpp, p.numThreads, p.rowMode), {1, 1, 1}},
      {"pyramid", HOST(h.codec.refFrameCount = 3), READ(p.bPyramid, p.numRefsList1, p.pCycleLength), {1, 3, 1}},
      {"no pyramid of two", HOST(h.codec.gopRefDistance = 2), READ(p.bPyramid, p.numRefsList1), {0, 1}},
      {"P cycle", HOST(h.codec.gopRefDistance = 1), READ(p.pCycleLength), {4}},
      {"unset stage 1", HOST(), READ(p.intraCandidatesStage1[2], p.intraCandidatesStage2[3], p.intraCandidatesStage3[4]), {33, 4, 1}},
      {"stages narrow", HOST(h.codec.targetUsage = 1; h.options.IntraCandidatesStage1[0] = 1),
       READ(p.intraCandidatesStage1[2], p.intraCandidatesStage2[2], p.intraCandidatesStage3[2]), {1, 3, 3}},
      {"all modes", HOST(h.options.IntraCandidateSource = 1), READ(p.intraCandidateSource == IntraCandidateSource::kAllModes, p.intraModeStep), {1, 1}},
      {"even modes", HOST(h.options.IntraCandidateSource = 2), READ(p.intraCandidateSource == IntraCandidateSource::kEvenModes, p.intraModeStep), {1, 2}},
      {"GPU candidates without the GPU", HOST(h.options.IntraCandidateSource = 3), READ(p.intraCandidateSource == IntraCandidateSource::kAllModes, p.intraModeStep), {1, 1}},
      {"a mode step", HOST(h.options.IntraCandidateSource = 259), READ(p.intraCandidateSource == IntraCandidateSource::kAllModes, p.intraModeStep), {1, 3}},
      {"a mode step of 2", HOST(h.options.IntraCandidateSource = 258), READ(p.intraCandidateSource == IntraCandidateSource::kAllModes, p.intraModeStep), {1, 2}},
      {"a mode step of 0", HOST(h.options.IntraCandidateSource = 512), READ(p.intraCandidateSource == IntraCandidateSource::kAllModes, p.intraModeStep), {1, 1}},
      {"GPU", HOST(h.codec.targetUsage = 1; h.options.GpuPreAnalysis = kOptionOn),
       READ(p.intraCandidateSource == IntraCandidateSource::kGpu, p.saoTypes == SaoTypes::kEdgeOnly, p.signDataHiding, p.intraCandidatesStage1[6], p.intraCandidatesStage3[2]), {1, 1, 0, 1, 1}},
  };
  // clang-format on
  for (const auto& c : cases) {
    Host host;
    c.ask(host);
    const Initialised init(host);
    // Init derives parameters after a warning too, so matching values alone would not show that
    // the settings were accepted as they stood.
    EXPECT_EQ(init.status, ZVX_OK) << c.name;
    EXPECT_EQ(c.read(init.params), c.expected) << c.name;
  }
}

// The way that each code of an option chooses, for the codes that the host's record lists and for some that it does
// not, which keep the meaning that they have always had.
template <typename Way>
void ExpectWays(uint16_t zvxExtHevcEncOptions::*option, Way H265EncoderParams::*field,
                std::initializer_list<std::pair<uint16_t, Way>> codes) {
  // Way is deduced from the member pointer alone, because the nested braces of the codes give the
  // compiler no type to deduce from.
  for (const auto& [code, way] : codes) {
    Host host;
    host.options.*option = code;
    const Initialised init(host);
    // Codes that the record does not list must pass without a warning as well.
    EXPECT_EQ(init.status, ZVX_OK) << code;
    EXPECT_EQ(init.params.*field, way) << code;
  }
}

TEST(DeriveParams, TranslatesTheCodesOfWays) {
  using O = zvxExtHevcEncOptions;
  using P = H265EncoderParams;
  ExpectWays(&O::PartitionModes, &P::partitionModes,
             {{1, PartitionModes::kSquare}, {2, PartitionModes::kSymmetric}, {3, PartitionModes::kAsymmetric}});
  // The unlisted 4 acts as 2 does, not as its neighbour 3.
  ExpectWays(&O::IntraRdCandidateRule, &P::intraRdCandidateRule,
             {{1, IntraRdCandidateRule::kAlways},
              {2, IntraRdCandidateRule::kNever},
              {3, IntraRdCandidateRule::kInIntraSlices},
              {4, IntraRdCandidateRule::kNever}});
  ExpectWays(&O::SkipSplitRule, &P::skipSplitRule,
             {{1, SkipSplitRule::kTrySplit}, {2, SkipSplitRule::kNeverSplitSkipped}, {3, SkipSplitRule::kTrySplit}});
  ExpectWays(&O::SaoTypes, &P::saoTypes,
             {{1, SaoTypes::kEdgeAndBand}, {2, SaoTypes::kEdgeOnly}, {3, SaoTypes::kEdgeOnly}});
  ExpectWays(&O::MotionSearchSatd, &P::motionSearchSatd,
             {{1, MotionSearchSatd::kNowhere},
              {2, MotionSearchSatd::kSubSamples},
              {3, MotionSearchSatd::kEverywhere},
              {4, MotionSearchSatd::kSubSamples}});
  // Here 101, just past the last listed code, means no search rather than a full one.
  ExpectWays(&O::IntegerSearchMode, &P::integerSearchMode,
             {{1, IntegerSearchMode::kPattern},
              {2, IntegerSearchMode::kNone},
              {100, IntegerSearchMode::kFull},
              {101, IntegerSearchMode::kNone}});
  ExpectWays(&O::SubPelSearchMode, &P::subPelSearchMode,
             {{1, SubPelSearchMode::kNone},
              {2, SubPelSearchMode::kHalfSampleSquare},
              {3, SubPelSearchMode::kSquares},
              {4, SubPelSearchMode::kDiamonds},
              {5, SubPelSearchMode::kDoubleDiamonds},
              {6, SubPelSearchMode::kDiamonds}});
}

TEST(SplitThresholds, FollowTheModelOfEachOption) {
  Host host;
  host.codec.targetUsage = 2;
  host.options.CuSplitModelInter = 4;
  host.options.TuSplitModel = 3;
  // The parameters are copied out of the temporary, so the two references below stay valid to the
  // end of the test.
  const H265EncoderParams params = Initialised(host).params;
  const SplitThresholds& cu = params.cuSplitThresholds;
  const SplitThresholds& tu = params.tuSplitThresholds;

  // The ratio makes the tolerance relative: this threshold is about 42,000 and the next about 19,
  // so one absolute tolerance would not suit both.
  EXPECT_NEAR(cu[30][1][0] / (35.72242 * std::exp(0.2357623 * 30)), 1, 1e-5);
  EXPECT_NEAR(tu[10][0][2] / (1.343445 * std::exp(0.2666583 * 10)), 1, 1e-5);
  // QPs above 42 reuse the thresholds of 42.
  EXPECT_EQ(cu[51], cu[42]);
  EXPECT_EQ(cu[30][0][0], 0) << "the preset's model for I slices";
  EXPECT_EQ(cu[9][1][0], 0) << "below the fitted QPs";
  EXPECT_EQ(cu[30][1][3], 0) << "an 8x8 CU";
  // H.265 has no transform larger than 32x32, so there is no decision for a threshold to steer at
  // this size.
  EXPECT_EQ(tu[30][1][0], 0) << "a 64x64 transform";
}

}  // namespace
}  // namespace H265Enc
