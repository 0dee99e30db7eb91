// The merge and AMVP candidates of a PU, exactly as a decoder derives them (H.265 clause 8.5.3.2). The records of the
// CU's earlier PUs must be in the CTU.
#pragma once

#include <array>
#include <optional>

#include "h265/src/ctu/ctu_site.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {

// A candidate that repeats an earlier one keeps its place but has no motion, so that nothing is measured twice.
using MergeCandList = std::array<Motion, kMergeCandidates>;

using AmvpCandList = std::array<MotionVector, 2>;

// [list][reference index]
using AmvpCandLists = std::array<std::array<AmvpCandList, kMaxRefFrames>, kNumRefLists>;

// The inter-coded neighbours of a PU; the others are null.
struct PuNeighbours {
  PuNeighbours(const CtuSite& site, const PuRect& rect);

  const CuPartData* a0;  // below-left
  const CuPartData* a1;  // left
  const CuPartData* b0;  // above-right
  const CuPartData* b1;  // above
  const CuPartData* b2;  // above-left
};

MergeCandList BuildMergeList(const CtuSite& site, const PuInfo& pu, const PuNeighbours& neighbours);

// Fills the lists of the slice's active references.
void BuildAmvpListsAllRefs(const CtuSite& site, const PuRect& rect, const PuNeighbours& neighbours,
                           AmvpCandLists& lists);

// The temporal candidate for a reference, where the stream has temporal prediction and the collocated picture motion.
std::optional<MotionVector> GetCollocatedMv(const CtuSite& site, const PuRect& rect, int list, int refIdx);

// Scales a vector that spans `fromDistance` pictures to span `toDistance`.
MotionVector ScaleMv(MotionVector mv, int fromDistance, int toDistance);

}  // namespace H265Enc
