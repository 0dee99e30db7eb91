// The choice of a CTU's SAO parameters, and their syntax.

#include <gtest/gtest.h>

#include <bitset>
#include <map>
#include <string>

#include "h265/src/entropy/rate_estimator.h"
#include "h265/src/filter/sao_estimator.h"
#include "h265/src/filter/sao_syntax.h"
#include "tests/filter/test_picture.h"

namespace H265Enc {
namespace {

// One filled entry of the statistics: `count` samples whose differences from the source sum to
// `diff`, so `diff / count` is the ideal offset.
struct Entry {
  int index, count, diff;
};

// Entries that are not named stay 0.
SaoTypeStats StatsOf(const std::vector<Entry>& entries) {
  SaoTypeStats stats{};
  for (const Entry& entry : entries) {
    stats.count[entry.index] = entry.count;
    stats.diff[entry.index] = entry.diff;
  }
  return stats;
}

SaoCompParams NewParams(int type, int bandPosition, const std::map<int, int>& offsets) {
  SaoCompParams params{SaoMode::kNew, type, bandPosition};
  for (const auto& [entry, offset] : offsets) params.offset[entry] = offset;
  return params;
}

TEST(SaoDecision, FindsTheOffsetsOfOneType) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    // The price of one bin. An offset of 2 takes three bins, so at 31 it costs 93 against a gain
    // of 120, a net of -27, while 3 nets 124 - 150 = -26. The offset nearest the mean, 4, nets
    // only -5.
    double lambda;
    SaoCompParams expected;
    // Each offset o adds count * o * o - 2 * o * diff. For 100 samples with a sum of 2000 and an
    // offset of 7, that is 4900 - 28000 = -23100. The bins are not part of it.
    int64_t distortionDelta;
  } cases[] = {
      {"means, rounded and clipped",
       {{0, 100, 2000}, {1, 100, 160}, {2, 100, 500}, {3, 100, -140}, {4, 100, -750}},
       1,
       NewParams(1, 0, {{0, 7}, {1, 2}, {3, -1}, {4, -7}}),
       -23100 - 240 - 180 - 5600},
      {"no sharpening", {{0, 100, -300}, {4, 100, 300}}, 1, NewParams(0, 0, {}), 0},
      {"bins pull an offset towards 0", {{0, 10, 40}}, 31, NewParams(0, 0, {{0, 2}}), -120},
      {"a tie keeps 0", {{0, 10, 10}}, 10, NewParams(0, 0, {}), 0},
      {"7 costs no more bins than 6", {{0, 10, 70}}, 15, NewParams(0, 0, {{0, 7}}), -490},
      {"a band pays for its sign", {{0, 10, 10}}, 6, NewParams(kSaoBand, 0, {}), 0},
      {"the first of equal windows", {{9, 100, -300}, {20, 100, 300}}, 1, NewParams(kSaoBand, 6, {{9, -3}}), -900},
      {"no window wraps", {{31, 100, 300}, {0, 100, 200}}, 1, NewParams(kSaoBand, 28, {{31, 3}}), -900},
  };
  for (const auto& c : cases) {
    // The type to search comes from the expected result, so a case states it once.
    const SaoCompParams found = SaoFindOffsets(c.expected.typeIdx, StatsOf(c.entries), c.lambda);
    EXPECT_EQ(found, c.expected) << c.name;
    EXPECT_EQ(SaoDistortionDelta(found, StatsOf(c.entries)), c.distortionDelta) << c.name;
  }
}

TEST(SaoDecision, WeighsTypesByWholeBitsAndKeepsTheFirstOfEquals) {
  // In the contexts' state 0, off costs 0.96 bits and one edge offset of 1 costs 9.04: 0 and 9 whole bits.
  const CabacContexts contexts{};
  // With an offset of 1 these gain 90 and 91. At a lambda of 10 the 9 bits cost 90, so the first
  // only ties with off and the second wins by 1.
  const SaoTypeStats none{}, gains90 = StatsOf({{0, 90, 90}}), gains91 = StatsOf({{0, 91, 91}});
  const auto choice = [&](std::vector<SaoTypeStats> stats) { return SaoEstimator(10, contexts).EvaluateTypes(stats); };
  EXPECT_EQ(choice({none, none, none, none, none}), SaoCompParams{});
  EXPECT_EQ(choice({gains90, gains90, none, none}), SaoCompParams{});
  // Types 2 and 3 gain the same, and the lower one stays.
  EXPECT_EQ(choice({gains90, none, gains91, gains91}), NewParams(2, 0, {{0, 1}}));

  // In state 13 they cost 0.42 and 9.98 bits, which are 0 and 9 again; in state 40, 0.09 and exactly 12.
  const struct {
    // At 12 bits and a lambda of 10 the break-even gain is 120, hence the pair 120 and 121 for
    // state 40.
    int state, gain;
    bool taken;
  } cases[] = {{13, 90, false}, {13, 91, true}, {40, 120, false}, {40, 121, true}};
  for (const auto& c : cases) {
    CabacContexts priced{};
    // Only the context of the type is changed; the others keep state 0.
    priced[kCtxSaoType] = ContextState(c.state);
    const SaoTypeStats gains = StatsOf({{0, c.gain, c.gain}});
    EXPECT_EQ(SaoEstimator(10, priced).EvaluateTypes({&gains, 1}),
              c.taken ? NewParams(0, 0, {{0, 1}}) : SaoCompParams{})
        << c.state << ", " << c.gain;
  }
}

// The picture has 2x2 CTUs, of which only the first is whole.
TEST(SaoDecision, UndoesTheErrorOfACtu) {
  TestPicture picture(80, 80, 64);
  const auto decide = [&](int ctu, SaoTypes types, double lambda) {
    picture.params.saoTypes = types;
    // Callers give lambda for a whole bit, while the estimator counts in fractions of which
    // `kOneBit` make one.
    picture.slice.rd.lambda = lambda / kOneBit;
    SaoCtuParams decision;
    EstimateSao(picture.Site(ctu), {}, decision);
    return decision.Component(kLuma);
  };
  picture.Paint(picture.source, [](int, int) { return 100; });

  // Rows that ring look the same to the vertical and the diagonal classes; only the first may count the corner sample.
  picture.Paint(picture.reconstruction, [](int, int y) { return y % 2 ? 103 : 98; });
  // Rows of 98 are valleys and need +2 to reach 100; rows of 103 are peaks and need -3.
  EXPECT_EQ(decide(0, SaoTypes::kEdgeOnly, 1), NewParams(kSaoEdgeVertical, 0, {{0, 2}, {4, -3}}));

  // The last CTU is cut to 16x16, of which 132 samples count: a gain of 1188 for 1 + 1 + 7 + 1 + 5 bits.
  picture.Paint(picture.reconstruction, [](int, int) { return 103; });
  // 103 lies in band 103 / 8 = 12, and 9 is the first window that reaches it. The 15 bits cost
  // 1185 at a lambda of 79, just under the gain, and 1200 at 80, just over it.
  EXPECT_EQ(decide(3, SaoTypes::kEdgeAndBand, 79), NewParams(kSaoBand, 9, {{12, -3}}));
  EXPECT_EQ(decide(3, SaoTypes::kEdgeAndBand, 80), SaoCompParams{});
  // A flat CTU has neither peaks nor valleys, so edge offsets gain nothing even when bits are
  // cheap.
  EXPECT_EQ(decide(3, SaoTypes::kEdgeOnly, 1), SaoCompParams{});
}

// Notes a merge flag as m or M, the type's first bin as t or T, and bypass bins as digits.
struct BinRecorder {
  void EncodeBin(int context, int bin) {
    // The bin picks the letter, lower case for 0. Any other context leaves a question mark, which
    // no expected string contains.
    bins += (context == kCtxSaoMerge ? "mM" : context == kCtxSaoType ? "tT" : "??")[bin];
  }
  void EncodeBypass(int bin) { EncodeBypassBins(bin, 1); }
  // Keeps the last `count` of 32 binary digits, highest first: 5 in 3 bins is 101.
  void EncodeBypassBins(uint32_t value, int count) { bins += std::bitset<32>(value).to_string().substr(32 - count); }

  std::string bins;
};

TEST(SaoSyntax, WritesTheBinsOfTheStandard) {
  const SaoCtuParams neighbour;
  // The band's window starts at 30 and wraps to 31, 0 and 1. Band 31 has no offset, so it writes a
  // single 0 and no sign. In the edge case 7 is the largest offset and needs no closing 0, unlike
  // 3, which is 1110.
  const SaoCompParams edge = NewParams(2, 0, {{0, 3}, {4, -7}}),
                      band = NewParams(kSaoBand, 30, {{30, 1}, {0, -2}, {1, 1}});
  const struct {
    SaoCompParams luma;
    SaoMergeCandidates candidates;
    std::string bins;
  } cases[] = {
      {{}, {}, "t"},
      {{}, {&neighbour, &neighbour}, "mmt"},
      {{SaoMode::kMerge, kSaoMergeLeft}, {&neighbour, &neighbour}, "M"},
      {{SaoMode::kMerge, kSaoMergeUp}, {&neighbour, &neighbour}, "mM"},
      {{SaoMode::kMerge, kSaoMergeUp}, {nullptr, &neighbour}, "M"},
      {edge, {nullptr, &neighbour}, "m T1 1110 0 0 1111111 10"},
      {band, {}, "T0 10 0 110 10 010 11110"},
  };
  // Copies each case, because the spaces that group the bins are erased from it.
  for (auto [luma, candidates, bins] : cases) {
    SaoCtuParams ctu;
    ctu.Component(kLuma) = luma;
    BinRecorder recorder;
    PutSao(recorder, ctu, candidates);
    std::erase(bins, ' ');
    EXPECT_EQ(recorder.bins, bins);
  }

  BinRecorder recorder;
  // For Cr only the four offsets are written: 1110, 0, 0, 1111111. The type and the edge class are
  // left out.
  CodeSaoComponent(recorder, kCr, edge);
  EXPECT_EQ(recorder.bins, "1110001111111");
}

TEST(SaoParams, MergeWithinTheSliceAndResolveToWhatADecoderDerives) {
  TestPicture picture(48, 48, 16);
  // The second slice starts at CTU 4, in the middle of the picture. So CTU 4 has no candidate, and
  // CTU 5 may merge with the left one but not with CTU 2 above it.
  picture.sliceIndex = {0, 0, 0, 0, 1, 1, 1, 1, 1};
  std::vector<SaoCtuParams> params(9);
  const auto candidates = [&](int ctu) { return GetMergeCandidates(picture.Site(ctu), params); };
  EXPECT_EQ(candidates(3), (SaoMergeCandidates{nullptr, &params[0]}));
  EXPECT_EQ(candidates(4), (SaoMergeCandidates{}));
  EXPECT_EQ(candidates(5), (SaoMergeCandidates{&params[4], nullptr}));

  // The window covers bands 30, 31, 0 and 1. The offsets at 29 and 2 lie outside it and must be
  // gone after resolving.
  params[4].Component(kLuma) = NewParams(kSaoBand, 30, {{29, 5}, {31, 1}, {1, -2}, {2, 5}});
  params[7].Component(kLuma) = {SaoMode::kMerge, kSaoMergeUp};
  // CTU 4 goes first, because CTU 7 takes its parameters from it.
  for (const int ctu : {4, 7}) ResolveCtuParams(params[ctu], candidates(ctu));
  EXPECT_EQ(params[7].Component(kLuma), NewParams(kSaoBand, 30, {{31, 1}, {1, -2}}));
}

}  // namespace
}  // namespace H265Enc
