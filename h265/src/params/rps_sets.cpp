#include "h265/src/params/rps_sets.h"

#include <array>

namespace H265Enc {
namespace {

// The POC offsets of a set's pictures; 0 is an empty place.
using PocOffsets = std::array<int, kMaxRefFrames>;
// By position in the mini-GOP. The shorter pyramid lists eight sets as well, half of them empty.
using PyramidRpsSets = std::array<PocOffsets, kMaxGopRefDist>;

constexpr PyramidRpsSets kPyramidOf4 = {{{-4, -6}, {-1, 1, 3}, {-2, 2}, {-1, 1}}};
constexpr PyramidRpsSets kPyramidOf8 = {{{-8, -10, -12, -16},
                                         {-1, 1, 3, 7},
                                         {-2, -4, 2, 6},
                                         {-1, -3, 1, 5},
                                         {-4, -6, 4},
                                         {-1, -5, 1, 3},
                                         {-2, -4, -6, 2},
                                         {-1, -3, -7, 1}}};

H265ShortTermRps MakeSet(const PocOffsets& offsets) {
  H265ShortTermRps set;
  for (const int offset : offsets) {
    if (offset != 0) set.Append(offset, true);
  }
  return set;
}

// The previous anchor, and before it the anchors that start a P cycle.
H265ShortTermRps MakeAnchorSet(const H265EncoderParams& params, int cycleIndex) {
  const int cycle = params.pCycleLength;
  const int previousIndex = (cycleIndex + cycle - 1) % cycle;
  const int anchorsToCycleStart = previousIndex == 0 ? cycle : previousIndex;
  PocOffsets offsets{-params.gopRefDist};
  for (int i = 1; i < params.numRefFrames; ++i) {
    offsets[i] = offsets[i - 1] - (i == 1 ? anchorsToCycleStart : cycle) * params.gopRefDist;
  }
  return MakeSet(offsets);
}

}  // namespace

std::vector<H265ShortTermRps> InitRpsSets(const H265EncoderParams& params) {
  std::vector<H265ShortTermRps> sets;
  if (params.bPyramid) {
    for (const PocOffsets& offsets : params.gopRefDist == 8 ? kPyramidOf8 : kPyramidOf4) {
      sets.push_back(MakeSet(offsets));
    }
    return sets;
  }
  for (int index = 0; index < params.pCycleLength; ++index) sets.push_back(MakeAnchorSet(params, index));
  for (int position = 1; position < params.gopRefDist; ++position) {
    sets.push_back(MakeSet({-position, params.gopRefDist - position}));
  }
  return sets;
}

}  // namespace H265Enc
