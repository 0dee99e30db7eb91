/*
 * Builds the two-entry AMVP predictor list for each reference of each list, from the units beside
 * and above a PU and the collocated vector. A builder serves one reference and one call, because
 * its candidates and their count start empty and are not reset. The order of the steps is that of
 * H.265: a decoder derives the same list, and the coded index refers to it.
 */
#include <initializer_list>

#include "h265/src/ctu/inter/motion_candidates.h"

namespace H265Enc {
namespace {

using Units = std::initializer_list<const CuPartData*>;

// Finds the predictors of a vector that points at one reference.
class AmvpListBuilder {
 public:
  AmvpListBuilder(const CtuSite& site, int list, int refIdx)
      : site_(site), refs_(site.Refs().list), list_(list), refIdx_(refIdx) {}

  AmvpCandList BuildAmvpList(const PuRect& rect, const PuNeighbours& at) {
    const Units left = {at.a0, at.a1}, above = {at.b0, at.b1, at.b2};
    if (!AddAmvpCandidate(left, /*scaled=*/false)) AddAmvpCandidate(left, /*scaled=*/true);
    AddAmvpCandidate(above, /*scaled=*/false);
    // Runs only without left units, when the left steps have added nothing. The count therefore
    // cannot pass 2.
    if (!at.a0 && !at.a1) AddAmvpCandidate(above, /*scaled=*/true);

    // Equal spatial vectors leave one entry, which makes room for the collocated one.
    if (count_ == 2 && candidates_[0] == candidates_[1]) candidates_[--count_] = {};
    // The collocated vector is fetched only for a free place. Without one the place holds the zero
    // vector.
    if (count_ < 2) candidates_[count_] = GetCollocatedMv(site_, rect, list_, refIdx_).value_or(MotionVector{});
    return candidates_;
  }

 private:
  // Adds the first vector of these units that points at the same picture or, when `scaled`, at one of the same kind.
  bool AddAmvpCandidate(Units units, bool scaled) {
    const int distance = refs_[list_].pocDelta[refIdx_];
    const bool longTerm = refs_[list_].longTerm[refIdx_];
    for (const CuPartData* unit : units) {
      if (!unit) continue;
      for (const int list : {list_, 1 - list_}) {
        const int refIdx = unit->refIdx[list];
        if (refIdx < 0) continue;
        const int itsDistance = refs_[list].pocDelta[refIdx];
        if (scaled ? refs_[list].longTerm[refIdx] != longTerm : itsDistance != distance) continue;
        // Long-term vectors are not scaled, as POC distance says nothing about their motion.
        candidates_[count_++] = longTerm ? unit->mv[list] : ScaleMv(unit->mv[list], itsDistance, distance);
        return true;
      }
    }
    return false;
  }

  const CtuSite& site_;
  const std::array<RefPicList, kNumRefLists>& refs_;
  const int list_;
  const int refIdx_;
  AmvpCandList candidates_{};
  int count_ = 0;
};

}  // namespace

void BuildAmvpListsAllRefs(const CtuSite& site, const PuRect& rect, const PuNeighbours& neighbours,
                           AmvpCandLists& lists) {
  for (int list = 0; list < site.NumRefLists(); ++list) {
    for (int refIdx = 0; refIdx < site.slice->numRefIdx[list]; ++refIdx) {
      lists[list][refIdx] = AmvpListBuilder(site, list, refIdx).BuildAmvpList(rect, neighbours);
    }
  }
}

}  // namespace H265Enc
