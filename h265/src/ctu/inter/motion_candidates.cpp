/*
 * Finds the motion around a PU and in the collocated picture that its candidates are made from.
 * `PuNeighbours` keeps just the inter-coded units, so a non-null pointer has motion to read.
 * `GetCollocatedMv` tries up to two positions; for each it reads the stored unit, picks one of its
 * vectors and scales it unless the references are long-term.
 */
#include "h265/src/ctu/inter/motion_candidates.h"

#include <algorithm>
#include <cstdlib>

namespace H265Enc {
namespace {

const CuPartData* IfInter(const CuPartData* unit) { return unit && !unit->IsIntra() ? unit : nullptr; }

// The motion of a collocated picture is read on a grid of 16x16 samples. `x` may lie in the next CTU.
const CuPartData& CollocatedUnit(const CtuSite& site, const H265Frame& picture, int x, int y) {
  constexpr int kGridMask = ~15;
  const H265EncoderParams& params = site.params;
  // With 64-sample CTUs, x = 72 moves one CTU on and reads column 72 & 63 & ~15 = 0. `y` is not
  // wrapped, so it must lie in this CTU row.
  const CuPartData* run = site.CollocatedRun(picture) + (x >> params.log2CtuSize) * params.numPartsInCtu;
  return run[site.PartIndexAt(x & (params.ctuSize - 1) & kGridMask, y & kGridMask)];
}

std::optional<MotionVector> CollocatedMvAt(const CtuSite& site, int x, int y, int list, int refIdx) {
  const H265Slice& slice = *site.slice;
  const bool fromList1 = slice.type == SliceType::kB && !slice.collocatedFromL0;
  const H265Frame& picture = site.RefFrame(fromList1, slice.collocatedRefIdx);
  const CuPartData& unit = CollocatedUnit(site, picture, x, y);
  if (unit.IsIntra()) return {};

  const Motion motion = unit.GetMotion();
  // Of two vectors, `noBackwardRefs` selects the one of the requested list; otherwise
  // `collocatedFromL0` itself is the index, so true selects list 1.
  const int usedList = !motion.IsBi() ? motion.FirstList() : site.Refs().noBackwardRefs ? list : slice.collocatedFromL0;
  const RefPicList &theirs = picture.refLists.list[usedList], &ours = site.Refs().list[list];
  const int theirRefIdx = motion.refIdx[usedList];
  if (theirs.longTerm[theirRefIdx] != ours.longTerm[refIdx]) return {};
  if (ours.longTerm[refIdx]) return motion.mv[usedList];
  return ScaleMv(motion.mv[usedList], theirs.pocDelta[theirRefIdx], ours.pocDelta[refIdx]);
}

}  // namespace

PuNeighbours::PuNeighbours(const CtuSite& site, const PuRect& rect) {
  const int left = rect.x - 1, right = rect.x + rect.width, above = rect.y - 1, below = rect.y + rect.height;
  const int absPartIdx = site.PartIndexAt(rect.x, rect.y);
  a0 = IfInter(site.EarlierNeighbour(left, below, absPartIdx));
  a1 = IfInter(site.Neighbour(left, below - 1));
  b0 = IfInter(site.EarlierNeighbour(right, above, absPartIdx));
  b1 = IfInter(site.Neighbour(right - 1, above));
  b2 = IfInter(site.Neighbour(left, above));
}

std::optional<MotionVector> GetCollocatedMv(const CtuSite& site, const PuRect& rect, int list, int refIdx) {
  if (!site.params.temporalMvp) return {};
  const int right = rect.x + rect.width, below = rect.y + rect.height;
  if (right < site.widthLeft && below < std::min(site.heightLeft, site.params.ctuSize)) {
    // An intra unit or a mismatch of long-term and short-term references gives nothing here, and
    // the centre is tried instead.
    if (const auto mv = CollocatedMvAt(site, right, below, list, refIdx)) return mv;
  }
  return CollocatedMvAt(site, rect.x + rect.width / 2, rect.y + rect.height / 2, list, refIdx);
}

MotionVector ScaleMv(MotionVector mv, int fromDistance, int toDistance) {
  if (fromDistance == toDistance) return mv;
  // The distance must not be zero here. From 2 to 1 the reciprocal is 8192 and the factor 128, one
  // half in units of 1/256.
  const int reciprocal = (16384 + std::abs(fromDistance) / 2) / fromDistance;
  const int factor = std::clamp((toDistance * reciprocal + 32) >> 6, -4096, 4095);
  const auto scale = [factor](int component) {
    const int product = factor * component;
    // With factor 128, 5 becomes 767 >> 8 = 2 and -5 becomes -512 >> 8 = -2; the extra 1 keeps
    // both signs symmetric.
    return std::clamp((product + 127 + (product < 0)) >> 8, int{INT16_MIN}, int{INT16_MAX});
  };
  return MotionVector::Of(scale(mv.x), scale(mv.y));
}

}  // namespace H265Enc
