/*
 * Walks the macroblocks in raster order and hands the match of each block to a callback. For every
 * 2x2 macroblocks, CoarseSearch first compares quarter-size planes; MacroblockSearch then starts
 * from that vector and from those of the neighbours already done. Inside a macroblock the whole
 * comes first, then its quarters, and the other sizes start from their vectors. A macroblock's own
 * vector feeds later ones, so the order of the walk is part of the result.
 */
#include "gpu/runtime/macroblock_search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "h265/kernels/kernel_table.h"

namespace H265Enc::StandIn {
namespace {

constexpr int kQuarterSize = kMacroblockSize / 2;

// Finds one vector for every 2x2 macroblocks, to within two samples.
class CoarseSearch {
 public:
  // Halving twice gives the quarter size. The planes are made once and serve every call of Run.
  explicit CoarseSearch(const FramePair& frames)
      : frame_(frames.frame.Halved().Halved()), reference_(frames.reference.Halved().Halved()) {}

  // Tries every offset in the range. Blocks may reach outside the picture, where At leads to
  // copies of the edge.
  Vector Run(int column, int row) const {
    const int x = column * kBlockSize, y = row * kBlockSize, pitch = frame_.Pitch();
    const uint8_t* const source = frame_.At(x, y);
    Vector best;
    int bestCost = INT_MAX;
    for (int dy = -kRange; dy <= kRange; ++dy) {
      for (int dx = -kRange; dx <= kRange; ++dx) {
        const int sad = Kernels().SadPitched8x8(source, reference_.At(x + dx, y + dy), pitch, reference_.Pitch());
        // The length of the offset is added to the SAD, so among equal SADs the shorter vector
        // wins. On equal costs the first one tried stays.
        if (const int cost = sad + std::abs(dx) + std::abs(dy); cost < bestCost) {
          bestCost = cost;
          // The offset is scaled back to full size: a `dx` of 3 here means 12 samples there.
          best = Vector().Moved(dx * kScale * kQuartersPerSample, dy * kScale * kQuartersPerSample);
        }
      }
    }
    return best;
  }

 private:
  static constexpr int kScale = 4;
  static constexpr int kBlockSize = 2 * kMacroblockSize / kScale;
  static constexpr int kRange = kSearchRange / kScale;

  const LumaPlane frame_;
  const LumaPlane reference_;
};

// What a macroblock starts from.
struct Surroundings {
  Vector Median() const {
    // Clamping the third value between the other two gives the median: 5, -2 and 9 give 5. Each
    // component is taken alone, so the result may be no neighbour's vector.
    const auto median = [](int16_t a, int16_t b, int16_t c) { return std::clamp(c, std::min(a, b), std::max(a, b)); };
    return {median(left.x, above.x, aboveRight.x), median(left.y, above.y, aboveRight.y)};
  }

  Vector left;
  Vector above;
  Vector aboveRight;
  Vector coarse;
};

class MacroblockSearch {
 public:
  MacroblockSearch(const FramePair& frames, int column, int row, const Surroundings& around, const MatchWriter& write)
      : frames_(frames), x_(column * kMacroblockSize), y_(row * kMacroblockSize), around_(around), write_(write) {}

  // Returns the macroblock's own vector.
  Vector Run(GpuBlockSize smallest) {
    SearchSize(kGpu16x16, [&](const Block& block) { return SearchWhole(block); });
    // The quarters are searched even when they are not to be written, because SearchHalf and
    // SearchEighth start from their vectors.
    SearchSize(
        kGpu8x8, [&](const Block& block) { return SearchQuarter(block); }, smallest >= kGpu8x8);
    for (const GpuBlockSize size : {kGpu16x8, kGpu8x16}) {
      SearchSize(size, [&](const Block& block) { return SearchHalf(block); });
    }
    for (int size = kGpu8x4; size <= smallest; ++size) {
      SearchSize(size, [&](const Block& block) { return SearchEighth(block); });
    }
    return whole_;
  }

 private:
  template <typename Search>
  void SearchSize(int size, Search search, bool writes = true) {
    const auto [width, height] = kGpuBlocks[size];
    for (int y = y_; y < y_ + kMacroblockSize; y += height) {
      for (int x = x_; x < x_ + kMacroblockSize; x += width) {
        const Match match = search(Block{x, y, width, height});
        // The column and row count over the whole frame: an 8x8 block at x = 40 is in column 5.
        if (writes) write_(size, x / width, y / height, match);
      }
    }
  }

  Match SearchWhole(const Block& block) {
    const Match match = BlockSearch(frames_, block, around_.Median())
                            .Try({around_.left, around_.above, around_.aboveRight, Vector()})
                            .SearchWholeSamples(around_.coarse)
                            .Refine();
    whole_ = match.vector;
    return match;
  }

  Match SearchQuarter(const Block& block) {
    const Match match = BlockSearch(frames_, block, whole_)
                            .Try({around_.left, around_.above, around_.aboveRight})
                            .SearchWholeSamples(around_.coarse)
                            .Refine();
    QuarterAt(block.x, block.y) = match.vector;
    return match;
  }

  Match SearchHalf(const Block& block) {
    const Vector first = QuarterAt(block.x, block.y);
    // The last sample of the block lies in its second quarter. A 16x8 block gets the quarters side
    // by side, an 8x16 block the one below.
    const Vector second = QuarterAt(block.x + block.width - 1, block.y + block.height - 1);
    return BlockSearch(frames_, block, whole_).Try({first, second}).Refine();
  }

  Match SearchEighth(const Block& block) {
    const Vector quarter = QuarterAt(block.x, block.y);
    return BlockSearch(frames_, block, quarter).Try({whole_}).SearchWholeSamples(quarter).Refine();
  }

  // Takes positions in the frame, which must lie inside this macroblock.
  Vector& QuarterAt(int x, int y) { return quarters_[(y - y_) / kQuarterSize][(x - x_) / kQuarterSize]; }

  const FramePair& frames_;
  const int x_;
  const int y_;
  const Surroundings around_;
  const MatchWriter& write_;
  Vector whole_;
  Vector quarters_[2][2];
};

}  // namespace

void SearchMacroblocks(const FramePair& frames, GpuExtent macroblocks, GpuBlockSize smallest,
                       const MatchWriter& write) {
  const CoarseSearch coarseSearch(frames);
  std::vector<Vector> coarse((macroblocks.width + 1) / 2);
  // The latest vector of each column, between two columns of zero vectors.
  std::vector<Vector> latest(macroblocks.width + 2);
  for (int row = 0; row < macroblocks.height; ++row) {
    for (int column = 0; column < macroblocks.width; ++column) {
      // An odd row reuses the vectors that the even row above it left here.
      if (row % 2 == 0 && column % 2 == 0) coarse[column / 2] = coarseSearch.Run(column / 2, row / 2);
      // At this point `latest[column]` already belongs to this row, while the next two entries are
      // still from the row above.
      const Surroundings around{latest[column], latest[column + 1], latest[column + 2], coarse[column / 2]};
      latest[column + 1] = MacroblockSearch(frames, column, row, around, write).Run(smallest);
    }
  }
}

}  // namespace H265Enc::StandIn
