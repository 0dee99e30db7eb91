// Chooses the motion of one PU among the best vector of each list, a refined pair of them and the merge candidates.
#pragma once

#include <limits>

#include "h265/src/ctu/inter/vector_search.h"

namespace H265Enc {

// A PU with the candidates that its motion is signalled against.
struct PuCandidates {
  PuCandidates(const CtuSite& site, const PuInfo& info)
      : pu(info), neighbours(site, info.rect), merge(BuildMergeList(site, info, neighbours)) {}

  PuInfo pu;
  PuNeighbours neighbours;
  MergeCandList merge;
  AmvpCandLists amvp;  // filled by the search
};

// Whether the pair of the two lists' best vectors, priced without its header bits, comes close enough to the better of
// them to be refined: below 9/8 of it.
constexpr bool IsWorthRefiningBi(int pairCost, int bestUniCost) { return 8 * pairCost < 9 * bestUniCost; }

class MotionSearch {
 public:
  MotionSearch(const CtuSite& site, const MotionCompensator& compensator)
      : site_(site), compensator_(compensator), meter_(site, compensator) {}

  void StartCtu();

  // The merge candidate with the lowest SAD and index cost, the first on a tie.
  int ChooseMergeCandidate(const PuCandidates& candidates);

  // `previous` is the direction of the PU before this one in the CU.
  Motion MotionSearchPu(PuCandidates& candidates, InterDirection previous);

  // The SATD of the PU's prediction, without any rate.
  int RecostPuMotion(const PuRect& rect, const Motion& motion);

  // The PU's luma prediction, from what the search has interpolated where it can.
  void PredictInterLumaPu(const PuRect& rect, const Motion& motion, BlockView to);

 private:
  static constexpr int kNotTried = std::numeric_limits<int>::max();

  struct MotionCost {
    Motion motion;
    int cost = kNotTried;
    int mvdCost = 0;  // the vector's share, kept for the results of one list
  };

  using UniResults = std::array<MotionCost, kNumRefLists>;

  UniResults SearchLists(const PuCandidates& candidates, const std::array<int, 3>& directionBits);
  // Such a PU takes the GPU's vectors, and in a P slice nothing else is tried for it.
  bool IsGpuSeeded(const PuInfo& pu) const;
  VectorCost SearchReference(const PuCandidates& candidates, int list, int refIdx);
  MotionCost SearchBi(const PuCandidates& candidates, const UniResults& uni, int directionBits);
  void RefineBi(const PuCandidates& candidates, MotionCost& best);
  int BiMvdCost(const PuCandidates& candidates, const Motion& motion) const;
  MotionCost SearchMerge(const PuCandidates& candidates);
  int RefIdxBits(int list, int refIdx) const { return IndexBits(refIdx, site_.slice->numRefIdx[list]); }

  const CtuSite& site_;
  const MotionCompensator& compensator_;
  MotionRates rates_;
  PuMeter meter_;
};

}  // namespace H265Enc
