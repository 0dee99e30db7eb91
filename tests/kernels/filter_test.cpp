// The in-loop filter kernels of every set against H.265 8.7.2.5 and an SAO that works out of place.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>

#include "tests/kernels/harness.h"

namespace H265Enc::Test {
namespace {

// Draws small random inputs for the deblocking, SAO offset and SAO statistics kernels and holds
// each result against a plain scalar model. Each builder returns a SlotCase whose run takes its
// inputs from the Trial, calls the slot of the given table and asserts on the outcome. Deblocking
// and SAO offsets overwrite their input, so the samples are read or copied before the kernel runs.
// The test at the end hands the cases to the harness and then looks at the filter counts that the
// luma cases gathered.
template <typename Sample>
int DrawDepth(Trial& trial) {
  return sizeof(Sample) == 1 ? 8 : trial.Pick({9, 10, 9, 10, 8, 11});
}

// ---- Deblocking

// Table 8-12, by the Q at which tc' reaches 1, 2, 3 and so on.
int TcAt(int q) {
  // A step that stands twice raises the result by two at once: q = 46 passes 11 steps, q = 47
  // passes 13. Below 18 the count is 0, for negative q too, and from 53 on it stays 24, so callers
  // need not clamp q.
  const int steps[] = {18, 27, 31, 35, 38, 40, 42, 43, 44, 45, 46, 47, 47, 48, 49, 49, 50, 50, 51, 51, 52, 52, 53, 53};
  return static_cast<int>(std::ranges::count_if(steps, [=](int step) { return q >= step; }));
}

// Runs from 6 at q = 16 to 18 at 28, then in steps of two from 20 at 29 to 64 at 51. The min
// matters because qp plus offset can reach 63 here.
int BetaAt(int q) { return q < 16 ? 0 : q < 29 ? q - 10 : 2 * std::min(q, 51) - 38; }

// p3 .. p0, then q0 .. q3.
using Line = std::array<int, 8>;
using Lines = std::array<Line, 4>;

// A side that is switched off keeps its samples, though they still took part in the decisions and
// in the values of the other side.
void Update(Line& line, const Line& filtered, const DeblockEdge& edge, int depth) {
  for (int i = 0; i < 8; ++i) {
    if (i < 4 ? edge.filterP : edge.filterQ) line[i] = std::clamp(filtered[i], 0, (1 << depth) - 1);
  }
}

// Every tap reads samples from before the filter; p3 and q3 serve as input and come out unchanged.
Line StrongLine(const Line& line, int tc) {
  const auto [p3, p2, p1, p0, q0, q1, q2, q3] = line;
  Line out = {p3,
              (2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3,
              (p2 + p1 + p0 + q0 + 2) >> 2,
              (p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3,
              (p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3,
              (p0 + q0 + q1 + q2 + 2) >> 2,
              (p0 + q0 + q1 + 3 * q2 + 2 * q3 + 4) >> 3,
              q3};
  // Holds each result to its own input sample: with tc = 3, an input of 100 ends within 94 to 106.
  for (int i = 0; i < 8; ++i) out[i] = std::clamp(out[i], line[i] - 2 * tc, line[i] + 2 * tc);
  return out;
}

// A flat step from 100 to 110 with tc = 3 gives delta = (90 - 30 + 8) >> 4 = 4, cut to 3; deltaP
// is 1 and deltaQ is cut from -2 to -1. With dEp and dEq set, p1 to q1 become 101, 103, 107, 109.
Line NormalLine(const Line& line, int tc, bool dEp, bool dEq) {
  const auto [p3, p2, p1, p0, q0, q1, q2, q3] = line;
  int delta = (9 * (q0 - p0) - 3 * (q1 - p1) + 8) >> 4;
  // Must look at delta before it is cut to tc. With tc = 0 the test holds for any delta, so the
  // line stays as it is.
  if (std::abs(delta) >= tc * 10) return line;
  delta = std::clamp(delta, -tc, tc);
  const int deltaP = std::clamp((((p2 + p0 + 1) >> 1) - p1 + delta) >> 1, -(tc >> 1), tc >> 1);
  const int deltaQ = std::clamp((((q2 + q0 + 1) >> 1) - q1 - delta) >> 1, -(tc >> 1), tc >> 1);
  return {p3, p2, p1 + dEp * deltaP, p0 + delta, q0 - delta, q1 + dEq * deltaQ, q2, q3};
}

LumaEdgeFilter FilterLuma(Lines& lines, const DeblockEdge& edge, int depth) {
  // The tables give 8-bit values; at depth 10 both thresholds grow by a factor of 4.
  const int beta = BetaAt(edge.qp + edge.betaOffset) << (depth - 8);
  const int tc = TcAt(edge.qp + 2 * (edge.bs - 1) + edge.tcOffset) << (depth - 8);
  // The second difference around one sample: middle 2 is p1 and middle 5 is q1.
  const auto d = [&](int k, int middle) {
    return std::abs(lines[k][middle - 1] - 2 * lines[k][middle] + lines[k][middle + 1]);
  };
  // These sums and the strong decision must be complete before the loop below changes the lines,
  // because d reads them by reference. For beta = 64, side is 96 >> 3 = 12.
  const int dp = d(0, 2) + d(3, 2), dq = d(0, 5) + d(3, 5), side = (beta + (beta >> 1)) >> 3;
  // A beta of 0 ends here whatever the samples are, since the sum is never negative.
  if (dp + dq >= beta) return LumaEdgeFilter::kNone;
  const auto dSam = [&](int k) {
    const Line& s = lines[k];
    // With beta = 64 and tc = 4 the limits are 16, 8 and 10, each of them exclusive.
    return 2 * (d(k, 2) + d(k, 5)) < (beta >> 2) && std::abs(s[0] - s[3]) + std::abs(s[4] - s[7]) < (beta >> 3) &&
           std::abs(s[3] - s[4]) < (5 * tc + 1) >> 1;
  };
  const bool strong = dSam(0) && dSam(3);
  for (Line& line : lines) {
    Update(line, strong ? StrongLine(line, tc) : NormalLine(line, tc, dp < side, dq < side), edge, depth);
  }
  return strong ? LumaEdgeFilter::kStrong : LumaEdgeFilter::kNormal;
}

// Has no activity test and moves p0 and q0 alone. A step from 100 to 110 gives (40 + 100 - 110 +
// 4) >> 3 = 4 before the limit of tc. The qp is an argument because each component draws its own;
// edge.qp is not read.
void FilterChroma(Lines& lines, const DeblockEdge& edge, int qp, int depth) {
  const int tc = TcAt(qp + 2 * (edge.bs - 1) + edge.tcOffset) << (depth - 8);
  for (Line& line : lines) {
    const auto [p3, p2, p1, p0, q0, q1, q2, q3] = line;
    const int delta = std::clamp((((q0 - p0) * 4) + p1 - q1 + 4) >> 3, -tc, tc);
    Update(line, {p3, p2, p1, p0 + delta, q0 - delta, q1, q2, q3}, edge, depth);
  }
}

// A segment in a buffer of exactly its size: two nearly flat sides with a step between them, often at the range's end.
template <typename Sample>
struct Segment {
  // The size of block depends on reach, components and direction, so those members must stay
  // declared before it. Its zeros are only a start: the loop below writes each sample of the
  // segment.
  Segment(Trial& trial, int sideSamples, int componentCount)
      : reach(sideSamples),
        components(componentCount),
        depth(DrawDepth<Sample>(trial)),
        direction(trial.Pick({EdgeDirection::kVertical, EdgeDirection::kHorizontal})),
        block(Vertical() ? trial.Rows<Sample>(2 * reach * components, 4, 0, 0)
                         : trial.Rows<Sample>(4 * components, 2 * reach, 0, 0)) {
    edge.filterP = trial.Int(0, 3) != 0;
    edge.filterQ = trial.Int(0, 3) != 0;
    edge.bs = trial.Int(1, 2) & 3;
    edge.qp = static_cast<int8_t>(trial.Int(8, 51));
    edge.tcOffset = static_cast<int8_t>(2 * trial.Int(-6, 6));
    edge.betaOffset = static_cast<int8_t>(2 * trial.Int(-6, 6));

    const int maximum = (1 << depth) - 1, level = trial.Pick({0, maximum, maximum / 2});
    // Small noise tends to pass the activity test against beta and large noise to fail it, and the
    // range of steps does the same for the limits that depend on tc.
    const int noise = trial.Pick({1, 1, 2, 4, 10, 200}) << (depth - 8), maxStep = trial.Pick({3, 12, 255})
                                                                                  << (depth - 8);
    for (int line = 0; line < 4 * components; ++line) {
      const int step = trial.Int(-maxStep, maxStep);
      for (int i = -reach; i < reach; ++i) {
        const int value = level + (i < 0 ? 0 : step) + trial.Int(-noise, noise);
        At(line / 4, line % 4, i) = static_cast<Sample>(std::clamp(value, 0, maximum));
      }
    }
  }

  bool Vertical() const { return direction == EdgeDirection::kVertical; }
  // At the other depths of 16-bit samples, 8 and 11, the cases expect the kernel to leave the
  // samples untouched.
  bool Handled() const { return sizeof(Sample) == 1 || depth == 9 || depth == 10; }

  // Here i counts across the edge, with -1 for p0 and 0 for q0. Components are interleaved along a
  // row: with reach 2 and two components, i = -1 of component 1 on a vertical edge is column 3.
  Sample& At(int component, int line, int i) const {
    return Vertical() ? block.Sample((reach + i) * components + component, line)
                      : block.Sample(line * components + component, reach + i);
  }

  // With a reach of 2 the outer entries p3, p2, q2 and q3 stay 0, and the chroma model passes them
  // through.
  Lines Read(int component) const {
    Lines lines{};
    for (int line = 0; line < 4; ++line) {
      for (int i = -reach; i < reach; ++i) lines[line][4 + i] = At(component, line, i);
    }
    return lines;
  }

  // The pointer goes to q0 of the first line, so the P side lies before it. Only the 16-bit
  // kernels take a depth, after any qps.
  auto Run(auto kernel, auto... qps) const {
    if constexpr (sizeof(Sample) == 1) return kernel(edge, &At(0, 0, 0), block.pitch, direction, qps...);
    if constexpr (sizeof(Sample) == 2) return kernel(edge, &At(0, 0, 0), block.pitch, direction, qps..., depth);
  }

  int reach, components, depth;
  EdgeDirection direction;
  Block<Sample> block;
  DeblockEdge edge{};
};

// Counts the filters that the model chose, so that the draws can be seen to reach each.
template <typename Sample>
SlotCase LumaCase(const char* name, auto slot, std::map<LumaEdgeFilter, int>& outcomes) {
  // Holds outcomes by reference, so the map must outlive the case. Calls with the generic table
  // are counted too.
  const auto run = [=, &outcomes](const KernelTable& table, Trial& trial) {
    const Segment<Sample> segment(trial, 4, 1);
    Lines expected = segment.Read(0);
    const LumaEdgeFilter filter =
        segment.Handled() ? FilterLuma(expected, segment.edge, segment.depth) : LumaEdgeFilter::kUnsupportedDepth;
    ++outcomes[filter];
    ASSERT_EQ(segment.Run(table.*slot), filter) << name;
    ASSERT_EQ(segment.Read(0), expected) << name;
  };
  return {name, 2000, run};
}

template <typename Sample, int kComponents>
SlotCase ChromaCase(const char* name, auto slot) {
  const auto run = [=](const KernelTable& table, Trial& trial) {
    const Segment<Sample> segment(trial, 2, kComponents);
    const int qp[] = {trial.Int(0, 51), trial.Int(0, 51)};
    Lines expected[kComponents];
    for (int c = 0; c < kComponents; ++c) {
      expected[c] = segment.Read(c);
      // At an unhandled depth the expected lines remain as they were read.
      if (segment.Handled()) FilterChroma(expected[c], segment.edge, qp[c], segment.depth);
    }
    if constexpr (kComponents == 1) segment.Run(table.*slot, qp[0]);
    if constexpr (kComponents == 2) segment.Run(table.*slot, qp[0], qp[1]);
    for (int c = 0; c < kComponents; ++c) ASSERT_EQ(segment.Read(c), expected[c]) << name;
  };
  return {name, 400, run};
}

// ---- Sample adaptive offset

// The edge index of (x, y), or nothing when `usable` rejects one of its neighbours (table 8-13).
std::optional<int> EdgeIndex(int typeIdx, int x, int y, auto sample, auto usable) {
  constexpr int kHPos[4][2] = {{-1, 1}, {0, 0}, {-1, 1}, {1, -1}}, kVPos[4][2] = {{0, 0}, {-1, 1}, {-1, 1}, {-1, 1}};
  // Each neighbour adds the sign of the difference, so the index runs from 0 for a local minimum
  // to 4 for a local maximum. A sample of 10 between 12 and 10 gets 2 - 1 + 0 = 1.
  int index = 2;
  for (int k = 0; k < 2; ++k) {
    const int nx = x + kHPos[typeIdx][k], ny = y + kVPos[typeIdx][k];
    if (!usable(nx, ny)) return std::nullopt;
    index += std::clamp(sample(x, y) - sample(nx, ny), -1, 1);
  }
  return index;
}

// The bit of the CTU that holds (x, y), seen from a CTU of width x height; 0 for that CTU itself.
int NeighbourBit(int x, int y, int width, int height) {
  if (y < 0) return x < 0 ? kSaoAboveLeft : x < width ? kSaoAbove : kSaoAboveRight;
  if (y >= height) return x < 0 ? kSaoBelowLeft : x < width ? kSaoBelow : kSaoBelowRight;
  return x < 0 ? kSaoLeft : x < width ? 0 : kSaoRight;
}

// Offsets a picture in place, CTU by CTU, and compares it with what an untouched copy gives.
template <typename Sample>
class SaoPicture {
 public:
  // Up to three CTUs fit across, the last often cut off. The initialisers build on each other, so
  // the order of the members matters. The copy in before_ includes the padding of the rows and can
  // thus be indexed with the pitch of the plane.
  explicit SaoPicture(Trial& trial)
      : trial_(trial),
        maximum_((1 << DrawDepth<Sample>(trial)) - 1),
        ctuSize_(trial.Pick({8, 16, 16, 32, 64})),
        width_(trial.Int(1, 2 * ctuSize_ + 3)),
        height_(trial.Int(1, std::min(2 * ctuSize_ + 3, 67))),
        plane_(trial.Rows<Sample>(width_, height_, 0, maximum_)),
        before_(plane_.data, &plane_.Sample(width_, height_ - 1)),
        bands_(trial.Buffer<Sample>(maximum_ + 1, 0, maximum_)) {
    // Entry v + kMaxOffset holds v clipped to the range, so the pointer that CheckCtu passes can
    // be indexed from -31.
    for (int v = -kMaxOffset; v <= std::max(maximum_ + kMaxOffset, 1024); ++v) {
      clip_.push_back(static_cast<Sample>(std::clamp(v, 0, maximum_)));
    }
  }

  template <typename... Mask>
  void Check(void (*kernel)(const SaoApplyCtu<Sample>&, Mask...)) {
    // Goes in raster order, so the CTUs to the left and above are already offset when a CTU is
    // reached, while those to the right and below are not. The first failure ends the walk.
    for (int y = 0; y < height_; y += ctuSize_) {
      for (int x = 0; x < width_; x += ctuSize_) ASSERT_NO_FATAL_FAILURE(CheckCtu(kernel, x, y));
    }
  }

 private:
  static constexpr int kMaxOffset = 31;

  // Coordinates outside the picture repeat its border sample, which fills the left and above
  // buffers at the picture's edges.
  int Before(int x, int y) const {
    return before_[std::clamp(y, 0, height_ - 1) * plane_.pitch + std::clamp(x, 0, width_ - 1)];
  }

  uint8_t NeighboursInPicture(int ctuX, int ctuY) const {
    int mask = 0;
    // One probe for each of the nine positions is enough; the centre adds 0. With width 19 and
    // CTUs of 16, the first CTU has a right neighbour, as 16 < 19, and the second has none.
    for (int y : {-1, 0, ctuSize_}) {
      for (int x : {-1, 0, ctuSize_}) {
        const bool inside = ctuX + x >= 0 && ctuX + x < width_ && ctuY + y >= 0 && ctuY + y < height_;
        if (inside) mask |= NeighbourBit(x, y, ctuSize_, ctuSize_);
      }
    }
    return static_cast<uint8_t>(mask);
  }

  template <typename... Mask>
  void CheckCtu(void (*kernel)(const SaoApplyCtu<Sample>&, Mask...), int ctuX, int ctuY) {
    const auto before = [&](int x, int y) { return Before(ctuX + x, ctuY + y); };
    const int width = std::min(ctuSize_, width_ - ctuX), height = std::min(ctuSize_, height_ - ctuY);
    // Kernels with a mask get a left column of just the CTU's rows, the others one of ctuSize + 1.
    // The row above starts at x = -1, so &above[1] is its entry for x = 0.
    std::vector<Sample> left(sizeof...(Mask) ? height : ctuSize_ + 1), above(ctuSize_ + 2);
    for (int y = 0; Sample & sample : left) sample = static_cast<Sample>(before(-1, y++));
    for (int x = -1; Sample & sample : above) sample = static_cast<Sample>(before(x++, -1));
    // Types 0 to 3 are edge classes; a value that is neither one of these nor kSaoBand must leave
    // the CTU unchanged.
    const int typeIdx = trial_.Pick({-1, 0, 1, 2, 2, 3, 3, 4, 5});
    const int* offsets = trial_.Buffer<int>(5, -kMaxOffset, kMaxOffset);
    // A mask may hide neighbours that exist but never offers one outside the picture. Kernels
    // without a mask are held to the picture's borders alone.
    const int mask = NeighboursInPicture(ctuX, ctuY) & (sizeof...(Mask) ? trial_.Int(0, 255) : 255);

    kernel({&plane_.Sample(ctuX, ctuY), plane_.pitch, typeIdx, left.data(), &above[1], ctuSize_, ctuSize_, width_,
            height_, offsets, bands_, &clip_[kMaxOffset], ctuX, ctuY},
           static_cast<Mask>(mask)...);

    // Positions inside the CTU have bit 0 and so pass with any mask.
    const auto usable = [&](int x, int y) { return (NeighbourBit(x, y, width, height) & ~mask) == 0; };
    // Works from the untouched copy, so a kernel that reads a sample it has already offset shows
    // up. The band table yields the final value itself, not an offset. The range test on typeIdx
    // keeps EdgeIndex within its tables, and offsets[2] is added like the others, not taken as 0.
    const auto expected = [&](int x, int y) -> int {
      if (typeIdx == kSaoBand) return bands_[before(x, y)];
      const auto index = typeIdx >= 0 && typeIdx < 4 ? EdgeIndex(typeIdx, x, y, before, usable) : std::nullopt;
      return index ? std::clamp(before(x, y) + offsets[*index], 0, maximum_) : before(x, y);
    };
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (plane_.Sample(ctuX + x, ctuY + y) == expected(x, y)) continue;
        FAIL() << "type " << typeIdx << ", mask " << mask << ", (" << x << ", " << y << ") of " << width << "x"
               << height;
      }
    }
  }

  Trial& trial_;
  int maximum_, ctuSize_, width_, height_;
  Block<Sample> plane_;
  std::vector<Sample> before_;
  const Sample* bands_;
  std::vector<Sample> clip_;
};

template <typename Sample>
SlotCase SaoCase(const char* name, auto slot) {
  return {name, 150, [=](const KernelTable& table, Trial& trial) { SaoPicture<Sample>(trial).Check(table.*slot); }};
}

SaoTypeStats ExpectedStats(const SaoStatsCtu& ctu, int typeIdx) {
  const auto rec = [&](int x, int y) { return ctu.rec[y * ctu.recPitch + x]; };
  const auto usable = [&](int x, int y) { return (NeighbourBit(x, y, ctu.width, ctu.height) & ~ctu.availMask) == 0; };
  SaoTypeStats stats{};
  // Leaves out the last rows and columns: a luma CTU of 64x64 counts 59 columns and 60 rows. The
  // right and lower neighbours of a counted sample thus lie inside the CTU, and only the mask bits
  // for left, above and above left matter.
  for (int y = 0; y < ctu.height - (ctu.compIdx == 0 ? 4 : 2); ++y) {
    for (int x = 0; x < ctu.width - (ctu.compIdx == 0 ? 5 : 3); ++x) {
      // Dividing by 8 sorts the 8-bit values into 32 bands; 255 falls into band 31.
      const auto entry = typeIdx == kSaoBand ? rec(x, y) / 8 : EdgeIndex(typeIdx, x, y, rec, usable);
      if (!entry) continue;
      stats.diff[*entry] += ctu.org[y * ctu.orgPitch + (x << ctu.orgStepLog2)] - rec(x, y);
      ++stats.count[*entry];
    }
  }
  return stats;
}

SlotCase SaoStatisticsCase() {
  const auto run = [](auto kernel, Trial& trial) {
    // The smallest sizes, 6 and 5, leave a single counted sample in luma.
    const int width = trial.Pick({6, 8, 13, 16, 21, 32, 48, 64}), height = trial.Pick({5, 16, 64});
    const int mask = trial.Int(0, 255), stepLog2 = trial.Int(0, 1), numTypes = trial.Int(4, 5);
    // The extra column and row exist only if the mask offers a neighbour there, so reading one
    // that it denies can leave the buffer.
    const int left = mask & (kSaoLeft | kSaoAboveLeft) ? 1 : 0, top = mask & (kSaoAbove | kSaoAboveLeft) ? 1 : 0;
    const auto rec = trial.Rows<uint8_t>(left + width, top + height, 0, 255);
    // Ends at the last sample that the step reaches: width 8 with a step of two needs 15 samples.
    const auto org = trial.Rows<uint8_t>(((width - 1) << stepLog2) + 1, height, 0, 255);
    const SaoStatsCtu ctu{trial.Int(0, 2), &rec.Sample(left, top),    rec.pitch, org.data, org.pitch, width, height,
                          stepLog2,        static_cast<uint8_t>(mask)};
    // Starts from values other than 0, so a kernel that adds to the old statistics instead of
    // replacing them fails.
    std::vector<SaoTypeStats> stats(numTypes, {{1, 2, 3}, {4, 5, 6}});

    kernel(ctu, numTypes, stats.data());

    for (int typeIdx = 0; typeIdx < numTypes; ++typeIdx) {
      const SaoTypeStats expected = ExpectedStats(ctu, typeIdx);
      ASSERT_EQ(std::to_array(stats[typeIdx].count), std::to_array(expected.count)) << "type " << typeIdx;
      ASSERT_EQ(std::to_array(stats[typeIdx].diff), std::to_array(expected.diff)) << "type " << typeIdx;
    }
  };
  return CaseOf(ZVX_SLOT(SaoStatsCtu8u), 200, run);
}

// Each case checks its model in every form, and every form against the generic one. The SAO cases apply the offsets
// in place and compare them with a copy that is left alone; the statistics count every final sample with both
// neighbours.
TEST(FilterKernels, EveryFormFollowsTheStandardAndMatchesGeneric) {
  // The cases keep references to these maps, which are read again after the run.
  std::map<LumaEdgeFilter, int> outcomes8, outcomes16;
  const std::vector<SlotCase> cases = {
      LumaCase<uint8_t>(ZVX_SLOT(DeblockLumaEdge8u), outcomes8),
      LumaCase<uint16_t>(ZVX_SLOT(DeblockLumaEdge16u), outcomes16),
      ChromaCase<uint8_t, 2>(ZVX_SLOT(DeblockChromaEdgeUV8u)),
      ChromaCase<uint8_t, 1>(ZVX_SLOT(DeblockChromaEdge8u)),
      ChromaCase<uint16_t, 2>(ZVX_SLOT(DeblockChromaEdgeUV16u)),
      ChromaCase<uint16_t, 1>(ZVX_SLOT(DeblockChromaEdge16u)),
      SaoCase<uint8_t>(ZVX_SLOT(SaoApplyCtu8u)),
      SaoCase<uint8_t>(ZVX_SLOT(SaoApplyCtuAvail8u)),
      SaoCase<uint16_t>(ZVX_SLOT(SaoApplyCtu16u)),
      SaoCase<uint16_t>(ZVX_SLOT(SaoApplyCtuAvail16u)),
      SaoStatisticsCase(),
  };
  ExpectEveryFormMatchesGeneric(kFilterFamily, cases);
  for (std::map<LumaEdgeFilter, int>* outcomes : {&outcomes8, &outcomes16}) {
    // Without these floors a change to the draws could leave a filter untested while the
    // comparisons still pass.
    EXPECT_GT((*outcomes)[LumaEdgeFilter::kStrong], 100);
    EXPECT_GT((*outcomes)[LumaEdgeFilter::kNormal], 100);
  }
}

}  // namespace
}  // namespace H265Enc::Test
