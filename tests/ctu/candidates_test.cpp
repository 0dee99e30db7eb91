// The merge and AMVP candidates of a PU (H.265 clause 8.5.3.2) next to hand-set neighbours. A decoder finds the lists
// that the streams are coded against; these cases also show which candidates the encoder leaves out as repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "h265/src/ctu/inter/motion_candidates.h"
#include "tests/ctu/scene.h"

namespace H265Enc {

namespace {

// The neighbours of a PU by the names of H.265.
enum Neighbour { kA0, kA1, kB0, kB1, kB2, kNeighbourCount };

using Neighbours = std::array<std::optional<Motion>, kNeighbourCount>;

MotionVector Mv(int x, int y) { return MotionVector::Of(x, y); }
Motion L0(int x, int y, int refIdx = 0) { return Motion::Uni(0, refIdx, Mv(x, y)); }
Motion L1(int x, int y) { return Motion::Uni(1, 0, Mv(x, y)); }
// Both lists use their reference 0.
Motion Bi(MotionVector l0, MotionVector l1) { return {{l0, l1}, {0, 0}}; }
// An empty Motion stands where a candidate would repeat an earlier one. The place is kept because
// the merge index counts places, and closing the gap would renumber the later candidates.
const Motion kRepeat{};

// The lists are compared place by place, so a candidate at the wrong index fails even if the list
// holds the right motions.
bool SameCandidates(const MergeCandList& actual, const MergeCandList& expected) {
  return std::ranges::equal(actual, expected, IsSameMotion);
}

// The CU is in the CTU in the middle of the picture, at (x, y) in the CTU. The CTUs before it are coded, and so are
// the CUs before it in its own CTU. Every neighbour that a case does not set is intra.
class Candidates {
 public:
  Candidates(SliceType type, int cuLog2Size, PartMode partMode, int puIdx, int x = 0, int y = 0,
             bool sliceStartsAtCtu = false)
      : scene_("size=192x192 usage=1 TemporalMvp=on", type, 30) {
    // The picture is three CTUs wide and high, so this is CTU 4, with coded neighbours to the left
    // and above and one to the right that comes later.
    const int address = scene_.params.ctuColumns + 1, parts = scene_.params.numPartsInCtu;
    // This precedes InitCtu, so that the site is set up with the slice start that the case asks
    // for.
    if (sliceStartsAtCtu) scene_.slice.firstCtuAddr = address;
    // The scene has set its site at the first CTU, which is the above-left one here.
    std::fill_n(scene_.reconstruction.CuData(), parts, CuPartData{.predMode = PredMode::kIntra});
    scene_.site.InitCtu(scene_.picture, scene_.slice, address);
    std::fill_n(scene_.site.cuData, parts, CuPartData{.predMode = PredMode::kIntra});
    // The depth is the number of halvings from the CTU: a 16x16 CU in a 64x64 CTU has 6 - 4 = 2.
    cu_ = scene_.site.BlockAt(scene_.site.PartIndexAt(x, y), scene_.params.log2CtuSize - cuLog2Size);
    pu_.emplace(cu_, partMode, puIdx);
  }

  // A case may change the slice or the references through this before it calls Merge() or Amvp(),
  // which build their lists afresh.
  Scene& scene() { return scene_; }

  // Sets a neighbour of the PU, which may lie in the CU's earlier PUs.
  void Set(const Neighbours& neighbours) {
    const PuRect& rect = pu_->rect;
    // These are positions in the CTU and may lie outside it. For a 16x16 PU at (0, 0), left and
    // above are -1, and right and below are 16.
    const int left = rect.x - 1, right = rect.x + rect.width, above = rect.y - 1, below = rect.y + rect.height;
    // The rows follow the order of Neighbour. That PU has A0 at (-1, 16), A1 at (-1, 15), B0 at
    // (16, -1), B1 at (15, -1) and B2 at (-1, -1).
    const int at[kNeighbourCount][2] = {
        {left, below}, {left, below - 1}, {right, above}, {right - 1, above}, {left, above}};
    for (int n = 0; n < kNeighbourCount; ++n) {
      if (!neighbours[n]) continue;
      // Adding the CTU's origin gives a position in the picture, so a neighbour in another CTU is
      // written to that CTU's record.
      CuPartData& record = scene_.RecordAt(scene_.site.ctuX + at[n][0], scene_.site.ctuY + at[n][1]);
      record.predMode = PredMode::kInter;
      record.SetMotion(*neighbours[n]);
    }
  }

  MergeCandList Merge() const { return BuildMergeList(scene_.site, *pu_, PuNeighbours(scene_.site, pu_->rect)); }

  AmvpCandLists Amvp() const {
    // The lists start zeroed, so an entry that the builder leaves alone compares as zero vectors.
    AmvpCandLists lists{};
    BuildAmvpListsAllRefs(scene_.site, pu_->rect, PuNeighbours(scene_.site, pu_->rect), lists);
    return lists;
  }

 private:
  Scene scene_;
  QuadBlock cu_{};
  std::optional<PuInfo> pu_;
};

// The spatial order is A1, B1, B0, A0, B2, while the cases give neighbours in the order of the
// enum. In the 8x4 case the combined candidate is cut to its list-0 half, which repeats the first
// candidate and so leaves a blank at index 2 instead of moving the zero candidate up.
TEST(MergeCandidates, FollowTheDecodersOrderAndBlankRepeats) {
  // The vectors differ in both components and in sign, so a mix-up of the lists or of x and y
  // shows.
  const MotionVector a = Mv(5, -3), b = Mv(-7, 9);
  const struct {
    const char* name;
    SliceType type;
    int cuLog2Size;
    PartMode partMode;
    int puIdx;
    Neighbours neighbours;
    MergeCandList expected;
  } kCases[] = {
      {"no neighbour: one zero candidate, whose copies keep their places",
       SliceType::kP,
       4,
       PartMode::k2Nx2N,
       0,
       {},
       {L0(0, 0), kRepeat, kRepeat, kRepeat, kRepeat}},
      {"four spatial candidates leave B2 out",
       SliceType::kB,
       4,
       PartMode::k2Nx2N,
       0,
       {L0(1, 0), L0(2, 0), L0(3, 0), L0(4, 0), L0(5, 0)},
       {L0(2, 0), L0(4, 0), L0(3, 0), L0(1, 0), Bi({}, {})}},
      {"B0 repeating B1 and A0 repeating A1 make room for B2",
       SliceType::kP,
       4,
       PartMode::k2Nx2N,
       0,
       {L0(1, 0), L0(1, 0), L0(2, 0), L0(2, 0), L0(5, 0)},
       {L0(1, 0), L0(2, 0), L0(5, 0), L0(0, 0), kRepeat}},
      {"a list-0 and a list-1 candidate combine",
       SliceType::kB,
       4,
       PartMode::k2Nx2N,
       0,
       {std::nullopt, L0(a.x, a.y), std::nullopt, L1(b.x, b.y), std::nullopt},
       {L0(a.x, a.y), L1(b.x, b.y), Bi(a, b), Bi({}, {}), kRepeat}},
      {"an 8x4 PU predicts from list 0 only",
       SliceType::kB,
       3,
       PartMode::k2NxN,
       0,
       {std::nullopt, L0(a.x, a.y), std::nullopt, L1(b.x, b.y), std::nullopt},
       {L0(a.x, a.y), L1(b.x, b.y), kRepeat, L0(0, 0), kRepeat}},
      {"the second PU of Nx2N does not take the first",
       SliceType::kP,
       4,
       PartMode::kNx2N,
       1,
       {std::nullopt, L0(a.x, a.y), std::nullopt, L0(b.x, b.y), std::nullopt},
       {L0(b.x, b.y), L0(0, 0), kRepeat, kRepeat, kRepeat}},
      {"the second PU of 2NxN does not take the first",
       SliceType::kP,
       4,
       PartMode::k2NxN,
       1,
       {std::nullopt, L0(a.x, a.y), std::nullopt, L0(b.x, b.y), std::nullopt},
       {L0(a.x, a.y), L0(0, 0), kRepeat, kRepeat, kRepeat}},
  };
  for (const auto& c : kCases) {
    Candidates candidates(c.type, c.cuLog2Size, c.partMode, c.puIdx);
    candidates.Set(c.neighbours);
    EXPECT_PRED2(SameCandidates, candidates.Merge(), c.expected) << c.name;
  }
}

// At (48, 0), B0 is at (64, -1), in CTU 2, which is coded. At (48, 16) it is at (64, 15), in CTU
// 5, which is not. A slice that starts at CTU 4 shuts out CTUs 1 and 3.
TEST(MergeCandidates, ComeFromNeighbourCtusThatAreCodedAndInTheSlice) {
  const struct {
    const char* name;
    int x;
    int y;
    bool sliceStartsAtCtu;
    Neighbour neighbour;
    bool available;
  } kCases[] = {
      {"above-right, from the CTU above and to the right", 48, 0, false, kB0, true},
      {"above-right, from the CTU to the right, which comes later", 48, 16, false, kB0, false},
      {"above, from the CTU above, in the slice", 0, 0, false, kB1, true},
      {"above, from the CTU above, in an earlier slice", 0, 0, true, kB1, false},
      {"left, from the CTU to the left, in an earlier slice", 0, 0, true, kA1, false},
  };
  for (const auto& c : kCases) {
    Candidates candidates(SliceType::kP, 4, PartMode::k2Nx2N, 0, c.x, c.y, c.sliceStartsAtCtu);
    Neighbours neighbours;
    // The vector is not zero, so the candidate can be told from the zero one that fills the list.
    neighbours[c.neighbour] = L0(3, 0);
    candidates.Set(neighbours);
    // A neighbour that is taken moves the zero candidate to the second place; one that is left out
    // gives the list of a PU without neighbours.
    const MergeCandList expected = c.available ? MergeCandList{L0(3, 0), L0(0, 0), kRepeat, kRepeat, kRepeat}
                                               : MergeCandList{L0(0, 0), kRepeat, kRepeat, kRepeat, kRepeat};
    EXPECT_PRED2(SameCandidates, candidates.Merge(), expected) << c.name;
  }
}

TEST(MergeCandidates, CombineNoPairThatNamesOnePictureWithOneVector) {
  Candidates candidates(SliceType::kB, 4, PartMode::k2Nx2N, 0);
  // The picture after lies as far away as the one before, so the two lists name pictures at the same distance.
  candidates.scene().source.refLists.list[1].pocDelta[0] = 1;
  candidates.Set({std::nullopt, L0(5, -3), std::nullopt, L1(5, -3), std::nullopt});
  // Index 2 would hold the pair of the first two candidates, but it would predict twice from the
  // same place, so the zero candidate follows at once. The extra parentheses keep the macro from
  // splitting the list at its commas.
  EXPECT_PRED2(SameCandidates, candidates.Merge(), (MergeCandList{L0(5, -3), L1(5, -3), Bi({}, {}), kRepeat, kRepeat}));
}

// In the last case, A0 points at the farther reference, so for the nearer one it is halved from
// (8, 8) to (4, 4), and B1 adds its own (8, 8). For the farther one A0 fits as it is, and B1 would
// need scaling to (16, 16), which is not done once an A exists.
TEST(AmvpCandidates, TakeScaledAndUnscaledNeighboursAsTheDecoderDoes) {
  // List 0 has a second reference, twice as far away as the first.
  const struct {
    const char* name;
    Neighbours neighbours;
    AmvpCandList nearer;
    AmvpCandList farther;
  } kCases[] = {
      {"no neighbour", {}, {}, {}},
      {"A and B with one vector give it once",
       {std::nullopt, L0(5, -3), std::nullopt, L0(5, -3), std::nullopt},
       {Mv(5, -3)},
       {Mv(10, -6)}},
      {"a scaled B stands in for a missing A",
       {std::nullopt, std::nullopt, std::nullopt, L0(5, -3), std::nullopt},
       {Mv(5, -3)},
       {Mv(10, -6)}},
      {"without A, B gives an unscaled and a scaled candidate",
       {std::nullopt, std::nullopt, L0(5, -3), L0(7, 7, 1), std::nullopt},
       {Mv(5, -3)},
       {Mv(7, 7), Mv(10, -6)}},
      {"an A of another distance is scaled, and then no B is",
       {L0(8, 8, 1), std::nullopt, std::nullopt, L0(8, 8), std::nullopt},
       {Mv(4, 4), Mv(8, 8)},
       {Mv(8, 8)}},
  };
  for (const auto& c : kCases) {
    Candidates candidates(SliceType::kP, 4, PartMode::k2Nx2N, 0);
    Scene& scene = candidates.scene();
    // The count must cover index 1, or the second reference would not be part of list 0.
    scene.slice.numRefIdx[0] = 2;
    scene.source.refLists.list[0].frames[1] = &scene.references[1];
    scene.source.refLists.list[0].pocDelta[1] = 2;
    candidates.Set(c.neighbours);
    const AmvpCandLists lists = candidates.Amvp();
    // The first index is the list and the second the reference, so one call yields both
    // expectations.
    EXPECT_EQ(lists[0][0], c.nearer) << c.name;
    EXPECT_EQ(lists[0][1], c.farther) << c.name;
  }
}

// The scale factor is in 1/256 and limited to -4096..4095. From 1 to 2 it is 512, which doubles
// (5, -3). From 1 to 127 it would be 32512 but stops at 4095, so a component of 1 becomes 16, not
// 127. The result is limited to 16 bits as well, which keeps 32767 from wrapping when it is
// doubled.
TEST(AmvpCandidates, ScaleByTheRatioOfDistancesAndSaturate) {
  const struct {
    MotionVector mv;
    int from;
    int to;
    MotionVector expected;
  } kCases[] = {
      {Mv(5, -3), 1, 2, Mv(10, -6)},
      {Mv(5, -3), 2, -2, Mv(-5, 3)},
      {Mv(300, -300), 4, 1, Mv(75, -75)},
      {Mv(1, -1), 1, 127, Mv(16, -16)},
      {Mv(1, -1), -1, 127, Mv(-16, 16)},
      {Mv(7, -9), 3, 3, Mv(7, -9)},
      {Mv(32767, -32768), 1, 2, Mv(32767, -32768)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ScaleMv(c.mv, c.from, c.to), c.expected)
        << c.mv.x << "," << c.mv.y << " from " << c.from << " to " << c.to;
  }
}

}  // namespace
}  // namespace H265Enc
