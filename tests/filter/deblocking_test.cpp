// Deblocking CTU by CTU, against the two passes over the whole picture of H.265 8.7.2.

#include "h265/src/filter/deblocking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "tests/filter/test_picture.h"

namespace H265Enc {
namespace {

// An aggregate, so a layout in the tables can stop after its first four numbers and take the
// defaults for the slices.
struct Layout {
  int width, height, ctuSize, log2PartSize;
  // More CTUs than any layout here has, so a layout that leaves this out is one slice.
  int ctusPerSlice = 1000;
  bool acrossSlices = true;
};

// QpC by qPi in 4:2:0 pictures, H.265 Table 8-10.
int ChromaQpOfTable(int qPi) {
  // The table starts at 30: a qPi of 35 reads entry 5, which is 33. Its last entry, 37 for 43,
  // joins on to the rule `qPi - 6` above it.
  constexpr int kQpC[] = {29, 30, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37};
  if (qPi < 30) return qPi;
  return qPi > 43 ? qPi - 6 : kQpC[qPi - 30];
}

// A picture with random coding trees. The model knows its blocks by their numbers, not from the coding data.
class CodedPicture : public TestPicture {
 public:
  // The seed comes first, as every later draw takes from the same generator and a layout and seed
  // must give the same picture again. The reference lists must be filled before the coding trees
  // are made, because the prediction units look up their pictures in them.
  CodedPicture(const Layout& layout, int seed)
      : TestPicture(layout.width, layout.height, layout.ctuSize, layout.log2PartSize),
        partSize_(1 << layout.log2PartSize),
        blocks_(layout.width * layout.height / 16) {
    random.seed(seed);
    slice.loopFilterAcrossSlices = layout.acrossSlices;
    slice.betaOffsetDiv2 = Random(-2, 2);
    slice.tcOffsetDiv2 = Random(-2, 2);
    // Different indices and lists name the same picture.
    source.refLists.list[0].frames = {&references_[0], &references_[1], &references_[0]};
    source.refLists.list[1].frames = {&references_[1], &references_[0], &references_[1]};
    for (int ctu = 0; ctu < params.ctuCount; ++ctu) {
      sliceIndex[ctu] = static_cast<uint16_t>(ctu / layout.ctusPerSlice);
      // The root may reach beyond the picture; the recursion drops or cuts what lies outside.
      MakeCodingTree({Site(ctu).X(), Site(ctu).Y(), params.ctuSize, params.ctuSize}, 0);
    }
    // Smooth enough for the filters to act.
    Paint(reconstruction, [&](int x, int y) { return 100 + (x / 8 * 7 + y / 8 * 11) % 13 + Random(0, 1); });
  }

  // The segments' arithmetic is that of the generic kernels, which have their own tests.
  std::vector<uint8_t> DeblockedByModel() const {
    // Works on a copy, so the picture itself stays unfiltered for the code under test. All
    // vertical edges are done before the first horizontal one, which therefore reads samples the
    // vertical pass has already changed.
    std::vector<uint8_t> samples = Reconstruction();
    for (const EdgeDirection direction : {EdgeDirection::kVertical, EdgeDirection::kHorizontal}) {
      const bool vertical = direction == EdgeDirection::kVertical;
      // Edges lie on a grid of 8 samples and are cut into segments of 4 along their length.
      // Starting at 8 leaves out the picture's own left or top border, which has no P side.
      for (int y = vertical ? 0 : 8; y < params.height; y += vertical ? 4 : 8) {
        for (int x = vertical ? 8 : 0; x < params.width; x += vertical ? 8 : 4) FilterSegment(samples, x, y, direction);
      }
    }
    return samples;
  }

 private:
  struct Area {
    int x, y, width, height;
    // Quarters go in z-order: bit 0 of `i` moves right and bit 1 moves down. Quarter 3 of a 64x64
    // area at (0, 0) is 32x32 at (32, 32).
    Area Quarter(int i) const { return {x + i % 2 * width / 2, y + i / 2 * height / 2, width / 2, height / 2}; }
  };

  // Of 4x4 samples.
  struct Block {
    // Numbers are drawn from one counter and are unique in the picture. Intra blocks keep `pu` at
    // 0, so it is their differing `tu` that separates them.
    int pu = 0, tu = 0, qp = 0;
    bool intra = false, coefficients = false;
    // Holds the picture's address, not its index, so two indices or lists that name the same
    // picture compare equal.
    std::vector<std::pair<const H265Frame*, MotionVector>> predictions;
  };

  // Passes each 4x4 block of the model with the coding record that covers it. With parts of 8 or
  // 16 samples, several blocks share a record, which is then written repeatedly with the same
  // values. The area must lie inside the picture.
  void ForEachBlock(Area area, auto visit) {
    for (int y = area.y; y < area.y + area.height; y += 4) {
      for (int x = area.x; x < area.x + area.width; x += 4) {
        const int part = PartIndex(x % params.ctuSize / partSize_, y % params.ctuSize / partSize_);
        // With a width of 208, the block at (8, 4) is (208 + 8) / 4 = 54: one row of 52 blocks and
        // two more.
        visit(blocks_[(y * params.width / 4 + x) / 4],
              reconstruction.CuData()[CtuAt(x, y) * params.numPartsInCtu + part]);
      }
    }
  }

  // A node wholly outside the picture is dropped and one that crosses its border must split, so
  // leaves lie fully inside. Otherwise a node splits by chance, but not below two parts a side,
  // which leaves room to halve it into prediction or transform units.
  void MakeCodingTree(Area cu, int depth) {
    if (cu.x >= params.width || cu.y >= params.height) return;
    const bool cut = cu.x + cu.width > params.width || cu.y + cu.height > params.height;
    if (cut || (cu.width > 2 * partSize_ && Random(0, 2) != 0)) {
      for (int i = 0; i < 4; ++i) MakeCodingTree(cu.Quarter(i), depth + 1);
      return;
    }
    const bool intra = Random(0, 4) == 0;
    const int qp = Random(25, 51);
    // Intra takes mode 0 or 3. The modes from 4 on cut off a quarter of the CU, which must be at
    // least one part: with parts of 4 samples, a CU of 16 allows them and one of 8 does not.
    const auto mode = static_cast<PartMode>(intra ? 3 * Random(0, 1) : Random(0, cu.width >= 4 * partSize_ ? 7 : 3));
    ForEachBlock(cu, [&](Block& block, CuPartData& record) {
      block.intra = intra;
      block.qp = record.qp = static_cast<int8_t>(qp);
      record.depth = static_cast<uint8_t>(depth);
      record.partMode = mode;
      record.predMode = intra ? PredMode::kIntra : PredMode::kInter;
    });
    if (!intra) MakePredictionUnits(cu, mode);
    // Intra NxN forces the first transform split, since its four parts are coded apart.
    MakeTransformTree(cu, 0, intra && mode == PartMode::kNxN);
  }

  void MakePredictionUnits(Area cu, PartMode mode) {
    // By `PartMode`: the first PU's size in quarters of the CU.
    constexpr int kFirstPu[][2] = {{4, 4}, {4, 2}, {2, 4}, {2, 2}, {4, 1}, {4, 3}, {1, 4}, {3, 4}};
    // Mode 4 in a 32x32 CU gives a first PU of 32x8 and leaves 32x24 for the second.
    const int width = cu.width * kFirstPu[int(mode)][0] / 4, height = cu.height * kFirstPu[int(mode)][1] / 4;
    // Four units are made whatever the mode. Those that the mode does not have come out with a
    // width or height of 0 and touch no block, though they still use up a number and some draws.
    for (const auto& [x, w] : {std::pair(cu.x, width), std::pair(cu.x + width, cu.width - width)}) {
      MakePredictionUnit({x, cu.y, w, height});
      MakePredictionUnit({x, cu.y + height, w, cu.height - height});
    }
  }

  void MakePredictionUnit(Area pu) {
    Block made{.pu = ++unitCount_, .predictions = {}};
    Motion motion;
    // A mask of the lists used. 3 and 4 both end as 3, so half of the units predict from both
    // lists.
    const int lists = std::min(Random(1, 4), 3);
    for (int list = 0; list < kNumRefLists; ++list) {
      if (!(lists >> list & 1)) continue;
      // The ranges are narrow on purpose: two vectors can differ by up to 5 across and 4 down,
      // which falls on both sides of the limit of 4 in `PredictionsDiffer`.
      motion.Set(list, Random(0, 2), MotionVector::Of(Random(-2, 3), Random(-2, 2)));
      made.predictions.emplace_back(source.refLists.list[list].frames[motion.refIdx[list]], motion.mv[list]);
    }
    ForEachBlock(pu, [&](Block& block, CuPartData& record) {
      block.pu = made.pu;
      block.predictions = made.predictions;
      record.SetMotion(motion);
    });
  }

  // Splits when told to, when wider than 32, or by chance, but by chance never below one part. The
  // luma `cbf` of a leaf holds its own flag at bit `depth` with all lower bits set: at depth 2 it
  // is 3 without coefficients and 7 with them, so reading the wrong bit shows.
  void MakeTransformTree(Area tu, int depth, bool mustSplit) {
    if (mustSplit || tu.width > 32 || (tu.width > partSize_ && Random(0, 2) == 0)) {
      for (int i = 0; i < 4; ++i) MakeTransformTree(tu.Quarter(i), depth + 1, false);
      return;
    }
    const int number = ++unitCount_, coefficients = Random(0, 4) == 0;
    ForEachBlock(tu, [&](Block& block, CuPartData& record) {
      block.tu = number;
      block.coefficients = coefficients;
      record.trDepth = static_cast<uint8_t>(depth);
      // Neither the nodes above nor chroma count.
      record.cbf = {static_cast<uint8_t>(coefficients << depth | ((1 << depth) - 1)), 0xFF, 0xFF};
    });
  }

  // Whether no pairing of the two sides' predictions has equal pictures and vectors less than a sample apart.
  static bool PredictionsDiffer(const Block& p, const Block& q) {
    // Vectors count quarter samples, so a difference of 3 is still alike and one of 4 is not.
    const auto alike = [](const auto& a, const auto& b) {
      return a.first == b.first && std::abs(a.second.x - b.second.x) < 4 && std::abs(a.second.y - b.second.y) < 4;
    };
    // Lists of different length are never equal, so one prediction against two always differs. The
    // second comparison runs `q` backwards to pair the predictions crosswise.
    const auto &a = p.predictions, &b = q.predictions;
    return !std::equal(a.begin(), a.end(), b.begin(), b.end(), alike) &&
           !std::equal(a.begin(), a.end(), b.rbegin(), b.rend(), alike);
  }

  // The order of the tests matters: a segment inside one unit gets 0 even in an intra block.
  // Coefficients count only where the transform units differ; at a prediction edge inside one
  // transform unit the motion alone decides between 0 and 1.
  static int Strength(const Block& p, const Block& q) {
    if (p.tu == q.tu && p.pu == q.pu) return 0;
    if (p.intra || q.intra) return 2;
    return (p.tu != q.tu && (p.coefficients || q.coefficients)) || PredictionsDiffer(p, q);
  }

  // Filters the segment whose first Q sample is (x, y), in place. The P side is one sample to the
  // left or above.
  void FilterSegment(std::vector<uint8_t>& samples, int x, int y, EdgeDirection direction) const {
    static const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
    const bool vertical = direction == EdgeDirection::kVertical;
    const int xP = x - vertical, yP = y - !vertical, width = params.width;
    if (!slice.loopFilterAcrossSlices && sliceIndex[CtuAt(xP, yP)] != sliceIndex[CtuAt(x, y)]) return;

    const Block &p = blocks_[yP / 4 * (width / 4) + xP / 4], &q = blocks_[y / 4 * (width / 4) + x / 4];
    // The QP is the mean of both sides rounded up: 30 and 33 give 32. The offsets are doubled
    // because the slice stores them halved.
    const DeblockEdge edge{1,
                           1,
                           int8_t(Strength(p, q)),
                           int8_t((p.qp + q.qp + 1) / 2),
                           int8_t(2 * slice.tcOffsetDiv2),
                           int8_t(2 * slice.betaOffsetDiv2)};
    if (edge.bs > 0) generic.DeblockLumaEdge8u(edge, &samples[y * width + x], width, direction);
    // Chroma is filtered only at strength 2 and on a grid of 16 luma samples, which is 8 chroma
    // samples. Along the edge it is called for every second luma segment, whose strength stands
    // for both.
    if (edge.bs == 2 && (vertical ? x : y) % 16 == 0 && (vertical ? y : x) % 8 == 0) {
      const int qp = ChromaQpOfTable(edge.qp);
      // U and V are interleaved, so x needs no halving: luma column 16 is byte 16 of the chroma
      // row. Both components get the same QP.
      generic.DeblockChromaEdgeUV8u(edge, &samples[(params.height + y / 2) * width + x], width, direction, qp, qp);
    }
  }

  const int partSize_;
  std::array<H265Frame, 2> references_;
  // One for each 4x4 samples, in raster order over the whole picture.
  std::vector<Block> blocks_;
  int unitCount_ = 0;
};

TEST(Deblocking, EqualsTheStandardsTwoPassesInAnyOrderOfTheCtus) {
  constexpr Layout kLayouts[] = {
      {208, 144, 64, 2},         {128, 128, 64, 2},   {112, 80, 32, 2},
      {64, 48, 16, 2},           {16, 16, 64, 2},     {144, 112, 64, 3},
      {160, 96, 64, 4},          {112, 96, 32, 2, 3}, {112, 96, 32, 2, 3, false},
      {80, 80, 16, 2, 7, false},
  };
  for (const Layout& layout : kLayouts) {
    for (int seed = 0; seed < 8; ++seed) {
      // The loop binds by reference, so the address gives the layout's index.
      SCOPED_TRACE(testing::Message() << "layout " << &layout - kLayouts << ", seed " << seed);
      CodedPicture picture(layout, seed);
      const std::vector<uint8_t> expected = picture.DeblockedByModel();
      // Guards against a model that filters nothing. The 16x16 picture is exempt because it can be
      // a single block without inner edges.
      if (layout.width > 16) {
        ASSERT_NE(picture.Reconstruction(), expected);
      }

      std::vector<int> order(picture.params.ctuCount);
      std::iota(order.begin(), order.end(), 0);
      // Drawn from the picture's generator, so a failing order comes back with its layout and
      // seed.
      std::ranges::shuffle(order, picture.random);
      for (const int ctu : order) DeblockCtu(picture.Site(ctu));
      ASSERT_EQ(picture.Reconstruction(), expected);
    }
  }
}

TEST(Deblocking, LeavesTheSamplesFromWhichLaterCtusPredict) {
  for (const int size : {16, 64}) {
    CodedPicture picture({3 * size, 3 * size, size, 2}, 1);
    const std::vector<uint8_t> before = picture.Reconstruction();
    // In a picture of 3x3 CTUs this ends with the centre one, number 4, while its right and lower
    // neighbours are still to come.
    for (int ctu = 0; ctu <= 4; ++ctu) DeblockCtu(picture.Site(ctu));
    const std::vector<uint8_t> after = picture.Reconstruction();

    const auto kept = [&](int x, int y) { return after[y * 3 * size + x] == before[y * 3 * size + x]; };
    for (int i = 0; i < size; ++i) {
      // For a size of 16, `last` is 31 and the centre CTU's chroma starts at row 48 + 8 = 56.
      const int last = 2 * size - 1, chromaTop = 3 * size + size / 2;
      // The centre CTU's bottom row, then its last column from one row above it. The column's
      // lowest sample is already in the row.
      EXPECT_TRUE(kept(size + i, last) && kept(last, size + i - 1)) << i;
      // The same in chroma, where `last - i % 2` alternates between the two bytes of the last UV
      // pair.
      EXPECT_TRUE(kept(size + i, chromaTop + size / 2 - 1) && kept(last - i % 2, chromaTop + i / 2 - 1)) << i;
    }
  }
}

}  // namespace
}  // namespace H265Enc
