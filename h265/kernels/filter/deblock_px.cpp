// The generic forms of the deblocking kernels, which define their results.
#include <algorithm>
#include <cstdlib>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/filter/deblock_thresholds.h"
#include "h265/kernels/filter/forms.h"

namespace H265Enc {
namespace {

// The samples of one line on one side of the edge, nearest first.
template <typename Sample>
struct Side {
  // Index 0 touches the edge and higher indices move away from it, whatever the sign of step.
  int operator[](int i) const { return nearest[i * step]; }
  void Set(int i, int value) const {
    // A side that may not change drops the write here, so the filters compute both sides alike and
    // need no test of their own. The clamp keeps the result within the bit depth.
    if (writable) nearest[i * step] = static_cast<Sample>(std::clamp(value, 0, maximum));
  }
  // The second difference of the three nearest samples: 0 for a flat or evenly sloping side such
  // as 10, 12, 14, and 4 for 10, 12, 18.
  int Bend() const { return std::abs((*this)[2] - 2 * (*this)[1] + (*this)[0]); }

  Sample* nearest;
  int step;
  bool writable;
  int maximum;
};

// Holds pointers rather than copies, so every read sees what earlier writes left in the plane.
template <typename Sample>
struct Line {
  Side<Sample> p, q;
};

// `spacing` is the distance between a row's samples of one component.
template <typename Sample>
Line<Sample> LineOf(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int spacing, int bitDepth,
                    int index) {
  const bool vertical = direction == EdgeDirection::kVertical;
  // Across a vertical edge the neighbours lie in the same row, across a horizontal one they lie a
  // pitch apart; index then moves along the other axis.
  const int across = vertical ? spacing : pitch;
  q0 += index * (vertical ? pitch : spacing);
  // P starts one step before q0 and walks backwards, which lets the same filter code serve both
  // sides.
  return {{q0 - across, -across, edge.filterP != 0, MaxSample(bitDepth)},
          {q0, across, edge.filterQ != 0, MaxSample(bitDepth)}};
}

template <typename Sample>
bool AllowsStrongFilter(const Line<Sample>& line, int beta, int tc) {
  // Both sides must be smooth, nearly level out to the fourth sample, and close to each other.
  // With beta 64 and tc 4 the three limits are 16, 8 and 10.
  const auto& [p, q] = line;
  return 2 * (p.Bend() + q.Bend()) < beta >> 2 && std::abs(p[3] - p[0]) + std::abs(q[0] - q[3]) < beta >> 3 &&
         std::abs(p[0] - q[0]) < StrongStepThreshold(tc);
}

// `other0` and `other1` are the opposite side's samples before filtering.
template <typename Sample>
void FilterSideStrongly(const Side<Sample>& side, int other0, int other1, int tc) {
  const int core = side[1] + side[0] + other0;
  // All three results are computed before the first write, since each needs the unfiltered
  // neighbours. With P flat at 100 and Q flat at 110, P becomes 104, 103, 101 from the edge
  // outwards, if tc is at least 2.
  const int filtered[] = {(side[2] + 2 * core + other1 + 4) >> 3, (side[2] + core + 2) >> 2,
                          (2 * side[3] + 3 * side[2] + core + 4) >> 3};
  for (int i = 0; i < 3; ++i) side.Set(i, std::clamp(filtered[i], side[i] - 2 * tc, side[i] + 2 * tc));
}

template <typename Sample>
void FilterStrongly(const Line<Sample>& line, int tc) {
  // P is rewritten first, so its two nearest samples are saved for the filtering of Q.
  const int p0 = line.p[0], p1 = line.p[1];
  FilterSideStrongly(line.p, line.q[0], line.q[1], tc);
  FilterSideStrongly(line.q, p0, p1, tc);
}

template <typename Sample>
void MoveSide(const Side<Sample>& side, int delta, int tc, bool secondToo) {
  // The second sample goes first because its formula reads the nearest sample before that has
  // moved.
  if (secondToo) {
    const int second = (((side[2] + side[0] + 1) >> 1) - side[1] + delta) >> 1;
    side.Set(1, side[1] + std::clamp(second, -(tc >> 1), tc >> 1));
  }
  side.Set(0, side[0] + delta);
}

template <typename Sample>
void FilterNormally(const Line<Sample>& line, int tc, bool secondP, bool secondQ) {
  const auto& [p, q] = line;
  // For flat sides of 100 and 110 this gives (90 - 30 + 8) >> 4 = 4, so the nearest samples become
  // 104 and 106 when tc is at least 4.
  const int delta = (9 * (q[0] - p[0]) - 3 * (q[1] - p[1]) + 8) >> 4;
  // A tc of 0 always returns here, so such lines stay as they are.
  if (std::abs(delta) >= kTrueEdgeFactor * tc) return;
  const int limited = std::clamp(delta, -tc, tc);
  MoveSide(p, limited, tc, secondP);
  MoveSide(q, -limited, tc, secondQ);
}

template <typename Sample, typename... Depth>
LumaEdgeFilter DeblockLuma(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, Depth... depth) {
  // Returns before any sample is read or written.
  if (!IsHandledDepth(depth...)) return LumaEdgeFilter::kUnsupportedDepth;
  const int bitDepth = BitDepth(depth...);
  const int beta = Beta(edge, bitDepth), tc = Tc(edge, edge.qp, bitDepth);
  const auto line = [=](int index) { return LineOf(edge, q0, pitch, direction, 1, bitDepth, index); };

  // The first and last lines decide for the whole segment. All decisions that read them come
  // before the filtering, which would change the samples they point to.
  const Line<Sample> first = line(0), last = line(kSegmentLines - 1);
  const int bendP = first.p.Bend() + last.p.Bend(), bendQ = first.q.Bend() + last.q.Bend();
  // A beta of 0 always ends here, as the bends are never negative.
  if (bendP + bendQ >= beta) return LumaEdgeFilter::kNone;

  if (AllowsStrongFilter(first, beta, tc) && AllowsStrongFilter(last, beta, tc)) {
    for (int i = 0; i < kSegmentLines; ++i) FilterStrongly(line(i), tc);
    return LumaEdgeFilter::kStrong;
  }
  for (int i = 0; i < kSegmentLines; ++i) {
    // Each side's own bend, summed over both lines, decides whether its second sample moves: with
    // beta 64 it must be below 12.
    FilterNormally(line(i), tc, bendP < SideThreshold(beta), bendQ < SideThreshold(beta));
  }
  return LumaEdgeFilter::kNormal;
}

template <typename Sample, typename... Depth>
void FilterChromaComponent(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int spacing, int qp,
                           Depth... depth) {
  // Unlike the luma kernel, this gives the caller no sign that nothing was done.
  if (!IsHandledDepth(depth...)) return;
  const int tc = Tc(edge, qp, BitDepth(depth...));
  for (int i = 0; i < kSegmentLines; ++i) {
    const auto [p, q] = LineOf(edge, q0, pitch, direction, spacing, BitDepth(depth...), i);
    // Chroma has no smoothness test and changes only the nearest sample of each side. The
    // correction is fixed before either write; 100 against 110 on flat sides gives 34 >> 3 = 4,
    // limited to tc.
    const int delta = std::clamp((4 * (q[0] - p[0]) + p[1] - q[1] + 4) >> 3, -tc, tc);
    p.Set(0, p[0] + delta);
    q.Set(0, q[0] - delta);
  }
}

template <typename Sample, typename... Depth>
void DeblockChromaUV(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qpU, int qpV,
                     Depth... depth) {
  // U and V alternate in a row, so samples of one component lie 2 apart and V starts one sample
  // later. Each has its own qp and thus its own tc.
  FilterChromaComponent(edge, q0, pitch, direction, 2, qpU, depth...);
  FilterChromaComponent(edge, q0 + 1, pitch, direction, 2, qpV, depth...);
}

template <typename Sample, typename... Depth>
void DeblockChroma(const DeblockEdge& edge, Sample* q0, int pitch, EdgeDirection direction, int qp, Depth... depth) {
  FilterChromaComponent(edge, q0, pitch, direction, 1, qp, depth...);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallDeblock_px, FilterKernels, ZVX_DEBLOCK_FORMS, px)

}  // namespace H265Enc
