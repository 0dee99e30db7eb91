// Motion compensation against the formulas of H.265 clause 8.5.3.3, and the search for motion that is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

#include "h265/src/analysis/gpu_me_results.h"
#include "h265/src/ctu/inter/motion_search.h"
#include "tests/ctu/scene.h"

namespace H265Enc {

namespace {

constexpr int kLumaTaps[4][8] = {{0, 0, 0, 64, 0, 0, 0, 0},
                                 {-1, 4, -10, 58, 17, -5, 1, 0},
                                 {-1, 4, -11, 40, 40, -11, 4, -1},
                                 {0, 1, -5, 17, 58, -10, 4, -1}};
constexpr int kChromaTaps[8][4] = {{0, 64, 0, 0},    {-2, 58, 10, -2}, {-4, 54, 16, -2}, {-6, 46, 28, -4},
                                   {-4, 36, 36, -4}, {-4, 28, 46, -6}, {-2, 16, 54, -4}, {-2, 10, 58, -2}};

// One sample at 14-bit scale, read without the help of the border.
template <int kPhases, int kTaps>
int Interpolate(const int (&taps)[kPhases][kTaps], const H265Frame& frame, int component, int x, int y,
                MotionVector mv) {
  constexpr int kScale = kPhases / 4, kBefore = kTaps / 2 - 1;
  const int fracX = mv.x & (kPhases - 1), fracY = mv.y & (kPhases - 1);
  int sum = 0;
  for (int row = 0; row < kTaps; ++row) {
    const int atY = std::clamp(y + (mv.y - fracY) / kPhases + row - kBefore, 0, frame.height / kScale - 1);
    for (int column = 0; column < kTaps; ++column) {
      const int atX = std::clamp(x + (mv.x - fracX) / kPhases + column - kBefore, 0, frame.width / kScale - 1);
      sum += taps[fracY][row] * taps[fracX][column] * SampleOf(frame, component, atX, atY);
    }
  }
  return sum >> 6;
}

int PredictedSample(const Scene& scene, const Motion& motion, int component, int x, int y) {
  int sum = 0;
  for (int list = 0; list < kNumRefLists; ++list) {
    if (!motion.Uses(list)) continue;
    const H265Frame& frame = scene.site.RefFrame(list, 0);
    sum += component == kLuma ? Interpolate(kLumaTaps, frame, component, x, y, motion.mv[list])
                              : Interpolate(kChromaTaps, frame, component, x, y, motion.mv[list]);
  }
  return std::clamp(motion.IsBi() ? (sum + 64) >> 7 : (sum + 32) >> 6, 0, 255);
}

Motion Uni(int list, int x, int y) { return Motion::Uni(list, 0, MotionVector::Of(x, y)); }
Motion Bi(int x0, int y0, int x1, int y1) { return {{MotionVector::Of(x0, y0), MotionVector::Of(x1, y1)}, {0, 0}}; }

// `plane` starts at the PU's corner; chroma samples lie two elements apart.
void CheckComponent(const Scene& scene, const PuRect& rect, const Motion& motion, int component, ConstBlockView plane) {
  const int scale = component == kLuma ? 1 : 2;
  const int left = (scene.site.ctuX + rect.x) / scale, top = (scene.site.ctuY + rect.y) / scale;
  for (int y = 0; y < rect.height / scale; ++y) {
    for (int x = 0; x < rect.width / scale; ++x) {
      ASSERT_EQ(plane.Row(y)[x * scale], PredictedSample(scene, motion, component, left + x, top + y))
          << rect.width << "x" << rect.height << testing::PrintToString(motion) << ", component " << component << " at "
          << x << "," << y;
    }
  }
}

void CheckPrediction(const Scene& scene, const PuRect& rect, const Motion& motion) {
  MotionCompensator compensator(scene.site);
  compensator.StartCtu();
  CuSamples block;
  const auto predictor = std::make_unique<PuPredictor>(scene.site, compensator);
  predictor->StartCtu();
  predictor->SetPu(rect);
  predictor->Predict(predictor->Normalise(motion), block.View().luma);
  compensator.PredictInterChromaPu(rect, motion, block.View().chroma);
  for (const int component : {kLuma, kCb, kCr}) {
    const ConstBlockView plane = component == kLuma ? block.View().luma : block.View().chroma.Crop(component - kCb, 0);
    CheckComponent(scene, rect, motion, component, plane);
  }
}

TEST(MotionCompensation, PredictsEveryShapeFromNearAndFarOutsideThePicture) {
  Scene scene("size=128x128 usage=1", SliceType::kB, 30);
  Paint(scene.references[0], Noise);
  Paint(scene.references[1], [](int component, int x, int y) { return Noise(component, y, x); });
  std::mt19937 random(1);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  const auto component = [&] {
    constexpr int kReaches[] = {24, 24, 700, 32768};
    const int reach = kReaches[below(4)], value = below(2 * reach) - reach;
    return below(3) == 0 ? value & ~3 : value;
  };
  for (int round = 0; round < 800 && !HasFailure(); ++round) {
    scene.site.InitCtu(scene.picture, scene.slice, below(scene.params.ctuCount));
    const int depth = below(kCuDepthCount), parts = kMaxPartsInCtu >> 2 * depth;
    const auto mode = PartMode(below(depth == 3 ? 3 : 8));
    const QuadBlock cu = scene.site.BlockAt(below(1 << 2 * depth) * parts, depth);
    const PuRect rect = GetPuRect(cu, mode, below(PuCount(mode)));
    Motion motion;
    for (const int list : {below(2), below(2)}) motion.Set(list, 0, MotionVector::Of(component(), component()));
    if (!(motion.IsBi() && rect.ForbidsBiPrediction())) CheckPrediction(scene, rect, motion);
  }
}

// A search asks one predictor for many places near each other, in any order. Whatever it keeps from one place and
// lends to another, each prediction must still be that of the formula.
TEST(MotionCompensation, PredictsPlacesNearEachOtherFromWhatItKept) {
  Scene scene("size=128x128 usage=1", SliceType::kB, 30);
  Paint(scene.references[0], Noise);
  Paint(scene.references[1], [](int component, int x, int y) { return Noise(component, y, x); });
  scene.site.InitCtu(scene.picture, scene.slice, 3);
  MotionCompensator compensator(scene.site);
  compensator.StartCtu();
  const auto predictor = std::make_unique<PuPredictor>(scene.site, compensator);
  predictor->StartCtu();
  std::mt19937 random(2);
  const auto near = [&] { return static_cast<int>(random() % 17) - 8; };
  for (const PuRect rect : {PuRect{0, 0, 64, 64}, {8, 8, 8, 8}, {16, 16, 4, 16}, {16, 32, 12, 16}, {32, 8, 16, 4}}) {
    predictor->SetPu(rect);
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
      const Motion motion = round % 4 == 3 && !rect.ForbidsBiPrediction() ? Bi(near(), near(), near(), near())
                                                                          : Uni(round % 2, near(), near());
      CuSamples block;
      predictor->Predict(predictor->Normalise(motion), block.View().luma);
      CheckComponent(scene, rect, motion, kLuma, block.View().luma);
    }
  }
}

// White wherever the half-sample filter has a positive weight, which takes the intermediate to 33,150.
TEST(MotionCompensation, AveragesIntermediatesThatPassSixteenBits) {
  const auto extreme = [](int, int x, int y) { return kLumaTaps[2][x % 8] * kLumaTaps[2][y % 8] > 0 ? 255 : 0; };
  const auto inverse = [&](int component, int x, int y) { return 255 - extreme(component, x, y); };
  Scene scene("size=128x128 usage=1", SliceType::kB, 30);
  for (const int list : {0, 1}) {
    Paint(scene.references[list], extreme);
    Paint(scene.references[1 - list], inverse);
    ASSERT_EQ(Interpolate(kLumaTaps, scene.references[list], kLuma, 3, 3, MotionVector::Of(2, 2)), 33'150);
    for (const PuRect rect : {PuRect{0, 0, 64, 64}, {8, 8, 8, 8}, {16, 16, 4, 16}, {16, 32, 12, 16}}) {
      for (int other = 0; other < 16; ++other) {
        Motion motion = Bi(2, 2, 2, 2);
        motion.mv[1 - list] = MotionVector::Of(other % 4, other / 4);
        CheckPrediction(scene, rect, motion);
      }
    }
  }
}

TEST(MotionRates, KnowTheBitsOfAVectorDifference) {
  const std::pair<int, int> kKnown[] = {{0, 1}, {1, 3}, {2, 5}, {3, 5},    {4, 6},      {5, 7},
                                        {6, 7}, {7, 7}, {8, 8}, {255, 17}, {32767, 31}, {32768, 31}};
  for (const auto& [magnitude, bits] : kKnown) EXPECT_EQ(MvdBits()[magnitude], bits) << magnitude;
}

TEST(MotionRates, KnowTheBitsOfEachDirection) {
  using enum PartMode;
  constexpr QuadBlock kCu{0, 0, 4, 2, 0, 16};
  const struct {
    SliceType type;
    PartMode partMode;
    int puIdx;
    InterDirection previous;
    std::array<int, 3> bits;
  } kCases[] = {
      {SliceType::kP, k2Nx2N, 0, kFromList0, {1, 3, 5}},
      {SliceType::kP, kNxN, 3, kFromBoth, {1, 3, 5}},
      {SliceType::kP, k2NxN, 1, kFromList1, {3, 0, 0}},
      {SliceType::kP, knLx2N, 0, kFromList0, {3, 0, 0}},
      {SliceType::kB, k2Nx2N, 0, kFromList0, {3, 3, 5}},
      {SliceType::kB, kNxN, 2, kFromList1, {3, 3, 5}},
      // One above the other.
      {SliceType::kB, k2NxN, 0, kFromList0, {0, 0, 3}},
      {SliceType::kB, k2NxnD, 0, kFromList0, {0, 0, 3}},
      {SliceType::kB, k2NxN, 1, kFromList0, {5, 7, 7}},
      {SliceType::kB, k2NxnU, 1, kFromList1, {7, 5, 7}},
      {SliceType::kB, k2NxN, 1, kFromBoth, {6, 6, 6}},
      // Side by side.
      {SliceType::kB, kNx2N, 0, kFromList0, {0, 2, 3}},
      {SliceType::kB, knRx2N, 0, kFromList0, {0, 2, 3}},
      {SliceType::kB, kNx2N, 1, kFromList0, {5, 7, 7}},
      {SliceType::kB, knLx2N, 1, kFromList1, {5, 5, 7}},
      {SliceType::kB, knRx2N, 1, kFromBoth, {6, 6, 6}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(GetInterDirBits(PuInfo(kCu, c.partMode, c.puIdx), c.type, c.previous), c.bits) << &c - kCases;
  }
}

// What the search finds for the first PU of a CU, in the first CTU, without inter neighbours.
Motion SearchCu(Scene& scene, const QuadBlock& cu, PartMode partMode = PartMode::k2Nx2N) {
  scene.site.InitCtu(scene.picture, scene.slice, 0);
  std::fill_n(scene.site.cuData, kMaxPartsInCtu, CuPartData{.predMode = PredMode::kIntra});
  MotionCompensator compensator(scene.site);
  compensator.StartCtu();
  const auto search = std::make_unique<MotionSearch>(scene.site, compensator);
  search->StartCtu();
  PuCandidates candidates(scene.site, PuInfo(cu, partMode, 0));
  return search->MotionSearchPu(candidates, kFromList0);
}

// The same for a 32x32 PU, in a picture that is exactly the prediction by `motion`.
Motion Search(Scene& scene, const Motion& motion) {
  Paint(scene.source, [&](int component, int x, int y) { return PredictedSample(scene, motion, component, x, y); });
  return SearchCu(scene, scene.site.Root().Quarter(3));
}

#define EXPECT_MOTION(actual, expected) EXPECT_PRED2(IsSameMotion, actual, expected)
#define ASSERT_MOTION(actual, expected) ASSERT_PRED2(IsSameMotion, actual, expected)

TEST(MotionSearch, ComesAsCloseToAKnownShiftAsItsModesAllow) {
  const struct {
    const char* settings;
    Painter reference;
    Motion shift;
    Motion expected;
  } kCases[] = {
      {"SubPelSearchMode=1", Hills, Uni(0, 45, -29), Uni(0, 44, -28)},
      {"SubPelSearchMode=2", Hills, Uni(0, 46, -26), Uni(0, 46, -26)},
      {"SubPelSearchMode=3", Hills, Uni(0, 45, -26), Uni(0, 45, -26)},
      {"SubPelSearchMode=4", Hills, Uni(0, -41, 20), Uni(0, -41, 20)},
      {"SubPelSearchMode=5", Hills, Uni(0, -41, 21), Uni(0, -41, 21)},
      {"IntegerSearchMode=100", Noise, Uni(0, 255, -99), Uni(0, 255, -99)},
      // The outermost square of the pattern lies one PU side away.
      {"IntegerSearchMode=1", Noise, Uni(0, 129, -127), Uni(0, 129, -127)},
      // Without an integer search, each mode goes as far as its steps add up to.
      {"IntegerSearchMode=2 SubPelSearchMode=1", Hills, Uni(0, 12, 0), Uni(0, 0, 0)},
      {"IntegerSearchMode=2 SubPelSearchMode=2", Hills, Uni(0, 12, 12), Uni(0, 2, 2)},
      {"IntegerSearchMode=2 SubPelSearchMode=3", Hills, Uni(0, 12, 12), Uni(0, 3, 3)},
      {"IntegerSearchMode=2 SubPelSearchMode=4", Hills, Uni(0, 12, 0), Uni(0, 3, 0)},
      {"IntegerSearchMode=2 SubPelSearchMode=5", Hills, Uni(0, 12, 0), Uni(0, 6, 0)},
  };
  for (const auto& c : kCases) {
    for (const char* metric : {" MotionSearchSatd=1", " MotionSearchSatd=2", " MotionSearchSatd=3"}) {
      const std::string settings = std::string("size=128x64 usage=1 ") + c.settings + metric;
      Scene scene(settings, SliceType::kP, 10);
      Paint(scene.references[0], c.reference);
      EXPECT_MOTION(Search(scene, c.shift), c.expected) << settings;
    }
  }
}

// The expanding search goes out as far as the PU's shorter side, or 16 samples where that is shorter.
TEST(MotionSearch, ExpandsAsFarAsTheShorterSideOfThePu) {
  const struct {
    int depth;
    PartMode partMode;
    int distance;  // in whole samples, to a corner of the search's squares
    bool reached;
  } kCases[] = {
      {3, PartMode::k2Nx2N, 16, true}, {3, PartMode::k2Nx2N, 32, false},  // 8x8
      {1, PartMode::k2NxN, 16, true},  {1, PartMode::k2NxN, 32, false},   // 32x16
      {1, PartMode::k2Nx2N, 32, true},                                    // 32x32
  };
  for (const auto& c : kCases) {
    Scene scene("size=128x64 usage=1 IntegerSearchMode=1 SubPelSearchMode=1", SliceType::kP, 10);
    Paint(scene.references[0], Noise);
    const Motion shift = Uni(0, 4 * c.distance, -4 * c.distance);
    Paint(scene.source, [&](int component, int x, int y) { return PredictedSample(scene, shift, component, x, y); });
    QuadBlock cu = scene.site.Root();
    while (cu.depth < c.depth) cu = cu.Quarter(3);
    EXPECT_EQ(IsSameMotion(SearchCu(scene, cu, c.partMode), shift), c.reached) << &c - kCases;
  }
}

// A whole-sample vector of a hand-made landscape, and the brightness that it finds.
struct Landmark {
  int x;
  int y;
  int brightness;  // above grey, at most 127
};

// The search of a 32x32 PU in whole samples and without rates, over a landscape of SADs laid out by hand. The PU's
// source is grey but for a white sample in its middle. Its reference is grey up to 8 samples around the PU, with a
// brighter sample where each landmark takes the white one, and noise further out. A vector of up to 8 samples then
// costs the same less twice the brightness it finds, and any vector further out much more.
Motion SearchLandscape(std::initializer_list<Landmark> landmarks) {
  Scene scene("size=128x128 usage=1 IntegerSearchMode=1 SubPelSearchMode=1 MotionSearchSatd=1", SliceType::kP, 30);
  scene.slice.rd.motionLambda = 0;
  const QuadBlock cu = scene.site.Root().Quarter(3);
  const int first = cu.x - 8, end = cu.x + cu.Size() + 8, middle = cu.x + cu.Size() / 2;
  Paint(scene.source,
        [&](int component, int x, int y) { return component == kLuma && x == middle && y == middle ? 255 : 128; });
  Paint(scene.references[0], [&](int component, int x, int y) {
    if (x < first || x >= end || y < first || y >= end) return Noise(component, x, y);
    for (const Landmark& landmark : landmarks) {
      if (component == kLuma && x == middle + landmark.x && y == middle + landmark.y) return 128 + landmark.brightness;
    }
    return 128;
  });
  return SearchCu(scene, cu);
}

// The expanding search finds the landmark 2 samples away, and the refinement goes on from there by single samples.
// After a move to a corner of its square it tries the five points that are new, after a move to a side the three.
TEST(MotionSearch, RefinesAroundTheBestPointTheNewPointsOfEachSquare) {
  const struct {
    const char* name;
    std::initializer_list<Landmark> landmarks;
    MotionVector expected;  // in whole samples
  } kCases[] = {
      {"a corner, then the last of its five", {{-2, -2, 20}, {-3, -3, 40}, {-2, -4, 60}}, MotionVector::Of(-2, -4)},
      {"a corner, then the first of its five", {{-2, -2, 20}, {-3, -3, 40}, {-4, -2, 60}}, MotionVector::Of(-4, -2)},
      {"a side, then the last of its three", {{-2, -2, 20}, {-2, -3, 40}, {-1, -4, 60}}, MotionVector::Of(-1, -4)},
      {"a side, then the first of its three", {{-2, -2, 20}, {-2, -3, 40}, {-3, -4, 60}}, MotionVector::Of(-3, -4)},
      // The step that found the best point is not tried again.
      {"nothing after the first square", {{1, 1, 20}, {2, 1, 40}}, MotionVector::Of(1, 1)},
  };
  for (const auto& c : kCases) {
    EXPECT_MOTION(SearchLandscape(c.landmarks), Uni(0, 4 * c.expected.x, 4 * c.expected.y)) << c.name;
  }
}

// The sum of absolute differences of a 32x32 block at (32, 32), by a whole-sample vector.
int SadAt(const Scene& scene, MotionVector mv) {
  const H265Frame& reference = scene.references[0];
  int sad = 0;
  for (int y = 32; y < 64; ++y) {
    for (int x = 32; x < 64; ++x) {
      const int atX = std::clamp(x + mv.x / 4, 0, reference.width - 1),
                atY = std::clamp(y + mv.y / 4, 0, reference.height - 1);
      sad += std::abs(SampleOf(scene.source, kLuma, x, y) - SampleOf(reference, kLuma, atX, atY));
    }
  }
  return sad;
}

// Without an integer search or sub-sample steps, the search ends where it starts: at the predictor with the lower
// distortion, the first on a tie, clipped and moved to whole samples, halves going down. A start that needs no move
// pays for a difference of zero in each component, a moved one for its difference from the nearer predictor.
TEST(VectorSearch, StartsFromTheBetterPredictorInWholeSamples) {
  const auto mv = [](int x, int y) { return MotionVector::Of(x, y); };
  constexpr double kLambda = 3.4;  // rnd(1 x lambda) = 3, whereas rnd(2 x lambda) = 7
  const struct {
    Painter reference;
    AmvpCandList predictors;
    MotionVector start;
    int mvdCost;
  } kCases[] = {
      {Hills, {mv(8, -4), mv(8, -4)}, mv(8, -4), 3 + 3},
      {Hills, {mv(-20, 8), mv(12, 4)}, mv(12, 4), 3 + 3},
      {Hills, {mv(9, -6), mv(9, -6)}, mv(8, -8), 10 + 17},  // rnd(3 bits x lambda) + rnd(5 bits x lambda)
      {Hills, {mv(2, -2), mv(2, -2)}, mv(0, -4), 17 + 17},
      {Hills, {mv(4000, 0), mv(4000, 0)}, mv(4 * (128 + 7), 0), 3 + 3},  // the bound: 7 samples beyond the picture
      {Grey, {mv(8, 0), mv(16, 0)}, mv(8, 0), 3 + 3},
  };
  for (const auto& c : kCases) {
    Scene scene("size=128x64 usage=1 IntegerSearchMode=2 SubPelSearchMode=1 MotionSearchSatd=1", SliceType::kP, 30);
    Paint(scene.references[0], c.reference);
    const Motion shift = Uni(0, 12, 4);
    Paint(scene.source, [&](int component, int x, int y) { return PredictedSample(scene, shift, component, x, y); });
    scene.site.InitCtu(scene.picture, scene.slice, 0);
    MotionCompensator compensator(scene.site);
    compensator.StartCtu();
    MotionRates rates;
    rates.SetLambda(kLambda);
    const auto meter = std::make_unique<PuMeter>(scene.site, compensator);
    meter->StartCtu();
    const PuRect rect{32, 32, 32, 32};
    meter->SetPu(rect);
    const VectorCost found =
        VectorSearch(scene.params, compensator.Bounds(), rates, *meter, meter->PictureOf(0, 0), c.predictors).Run(rect);
    EXPECT_EQ(found.mv, c.start) << &c - kCases;
    EXPECT_EQ(found.mvdCost, c.mvdCost) << &c - kCases;
    EXPECT_EQ(found.cost, SadAt(scene, c.start) + c.mvdCost) << &c - kCases;
  }
}

TEST(MotionSearch, ChoosesAmongTheListsAndTheirPair) {
  Scene scene("size=128x64 usage=1", SliceType::kB, 10);
  Paint(scene.references[0], Noise);
  Paint(scene.references[1], [](int component, int x, int y) { return Noise(component, y, x); });
  for (const Motion& motion : {Uni(0, 5, -3), Uni(1, -7, 9), Bi(5, -3, -7, 9)})
    EXPECT_MOTION(Search(scene, motion), motion);

  Paint(scene.references[1], Noise);
  EXPECT_MOTION(Search(scene, Uni(1, 5, -3)), Uni(0, 5, -3)) << "list 0 wins a tie";
}

TEST(MotionSearch, RefinesAPairByOneQuarterSampleInEachFurtherIteration) {
  const Motion truth = Bi(5, 0, 0, 7), wholeSamples = Bi(4, 0, 0, 8);
  const auto search = [&](int iterations) {
    Scene scene("size=128x64 usage=1 SubPelSearchMode=1 BiSearchIterations=" + std::to_string(iterations),
                SliceType::kB, 10);
    Paint(scene.references[0], Noise);
    Paint(scene.references[1], [](int component, int x, int y) { return Noise(component, y, x); });
    return Search(scene, truth);
  };
  EXPECT_MOTION(search(1), wholeSamples);
  const Motion halfWay = search(2);
  EXPECT_EQ((halfWay.mv[0] == truth.mv[0]) + (halfWay.mv[1] == truth.mv[1]), 1);
  EXPECT_MOTION(search(3), truth);
}

TEST(MotionSearch, RefinesAPairThatComesWithinNineEighthsOfTheBetterList) {
  const struct {
    int pairCost;
    int bestUniCost;
    bool refined;
  } kCases[] = {{899, 800, true}, {900, 800, false}, {901, 801, true}, {902, 801, false}, {1, 1, true}, {2, 1, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(IsWorthRefiningBi(c.pairCost, c.bestUniCost), c.refined) << c.pairCost << " against " << c.bestUniCost;
  }
}

// On grey pictures a shade apart, with free vectors, every candidate costs the same. Choosing the merge candidate of a
// skipped CU, the first one wins; against the searched vectors, the last one, and that wins over them.
TEST(MotionSearch, SettlesTiesAmongMergeCandidates) {
  Scene scene("size=128x64 usage=1 EarlySkip=off", SliceType::kP, 30);
  scene.PaintAll(Grey);
  Paint(scene.source, [](int component, int x, int y) { return Grey(component, x, y) + 1; });
  scene.slice.rd.motionLambda = 0;
  scene.site.InitCtu(scene.picture, scene.slice, 0);
  std::fill_n(scene.site.cuData, kMaxPartsInCtu, CuPartData{.predMode = PredMode::kIntra});
  const QuadBlock ctu = scene.site.Root();
  // The left and the upper neighbour of the last quarter.
  for (const auto& [quarter, motion] : {std::pair{2, Uni(0, 8, -4)}, std::pair{1, Uni(0, -12, 16)}}) {
    CuPartData record{.predMode = PredMode::kInter};
    record.SetMotion(motion);
    std::ranges::fill(scene.site.Records(ctu.Quarter(quarter)), record);
  }
  MotionCompensator compensator(scene.site);
  compensator.StartCtu();
  const auto search = std::make_unique<MotionSearch>(scene.site, compensator);
  search->StartCtu();
  PuCandidates candidates(scene.site, PuInfo(ctu.Quarter(3), PartMode::k2Nx2N, 0));
  ASSERT_MOTION(candidates.merge[0], Uni(0, 8, -4));
  ASSERT_MOTION(candidates.merge[1], Uni(0, -12, 16));
  ASSERT_MOTION(candidates.merge[2], Uni(0, 0, 0));
  EXPECT_EQ(search->ChooseMergeCandidate(candidates), 0);
  EXPECT_MOTION(search->MotionSearchPu(candidates, kFromList0), candidates.merge[2]);
}

// In a P slice the GPU's vector is taken as it is for a PU of 16x16 or less, and no merge candidate is priced.
TEST(MotionSearch, TakesTheGpuVectorOfASmallPuInAPSlice) {
  const MotionVector gpuVector = MotionVector::Of(40, -8);
  // For the 16x16 blocks of a 128x64 picture.
  std::array<MotionVector, 8 * 4> vectors;
  vectors.fill(gpuVector);
  std::array<int32_t, 8 * 4> distortions;
  distortions.fill(1000);
  GpuReferenceResults reference;
  reference.vectors[kGpu16x16] = {reinterpret_cast<const std::byte*>(vectors.data()), 8 * sizeof vectors[0]};
  reference.distortions[kGpu16x16] = {reinterpret_cast<const std::byte*>(distortions.data()),
                                      8 * sizeof distortions[0]};
  GpuMeResults results;
  results.references[0][0] = &reference;

  for (const bool gpu : {false, true}) {
    Scene scene(std::string("size=128x64 usage=1 GpuPreAnalysis=") + (gpu ? "on" : "off"), SliceType::kP, 10);
    scene.picture.gpuResults = &results;
    // The picture repeats its reference, which the zero merge candidate predicts exactly.
    scene.PaintAll(Noise);
    const QuadBlock cu = scene.site.Root().Quarter(3).Quarter(1);
    EXPECT_MOTION(SearchCu(scene, cu), gpu ? Motion::Uni(0, 0, gpuVector) : Uni(0, 0, 0)) << "GPU " << gpu;
  }
}

}  // namespace
}  // namespace H265Enc
