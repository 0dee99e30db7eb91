// Chooses the luma mode and the transform tree of one intra PU: the best of the ranking are coded for real, first with
// a fixed tree and then, fewer of them, with a searched one.
#pragma once

#include "h265/src/ctu/cu_candidate.h"
#include "h265/src/ctu/intra/intra_mode_ranking.h"
#include "h265/src/ctu/residual/tu_coder.h"

namespace H265Enc {

// The luma reconstruction of a block and the contexts after its bits, kept while an alternative is tried.
template <int kMaxSize>
class LumaSnapshot {
 public:
  void Save(ConstBlockView block, int size, const H265RateEstimator& rateEst);
  void Restore(BlockView block, int size, H265RateEstimator& rateEst) const;

 private:
  CabacContexts contexts_;
  uint8_t samples_[kMaxSize * kMaxSize];
};

class IntraLumaSearch {
 public:
  IntraLumaSearch(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder)
      : site_(site), rateEst_(rateEst), tuCoder_(tuCoder), ranking_(site) {}

  // Leaves the winner's reconstruction in the picture, its tree in `tuDepths` and its contexts in the estimator.
  IntraCandidate Search(const QuadBlock& pu, const TuSizeRange& range, double budget, TuDepthMap& tuDepths);

 private:
  enum class TreeSearch { kForcedSplitsOnly, kAllSplits };

  // What stays the same throughout the tree of one trial.
  struct TreeTrial {
    const TuSizeRange& range;
    int mode;
    TreeSearch search;
  };

  bool SearchesTrees(const TuSizeRange& range) const;
  double SplitThreshold(const QuadBlock& node) const { return site_.params.tuSplitThresholds[site_.qp][0][node.depth]; }
  void Shortlist(const QuadBlock& pu, const TuSizeRange& range, IntraCandidateList& list, int keep);
  IntraCandidate RefineIntraLumaModes(const QuadBlock& pu, const TuSizeRange& range, const IntraCandidateList& list,
                                      TreeSearch search, double budget, TuDepthMap& tuDepths);
  double DecideIntraLumaTransformTree(const QuadBlock& node, const TreeTrial& trial, double budget);
  double TryKnownLeafAgainstQuarters(const QuadBlock& node, const TreeTrial& trial, const RdResult& leaf,
                                     double budget);
  RdResult TryLeaf(const QuadBlock& node, const TreeTrial& trial, double budget);
  double TryQuarters(const QuadBlock& node, const TreeTrial& trial, double budget);

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  TuCoder& tuCoder_;
  IntraModeRanking ranking_;
  TuDepthMap trialDepths_;
  // By mode: the PU coded as one TU, where the shortlist has done that, and what that coding left behind.
  std::array<RdResult, kIntraModeCount> leaves_;
  std::array<LumaSnapshot<kMaxIntraSize>, kIntraModeCount> leafCodings_;
  bool leavesKnown_ = false;
};

}  // namespace H265Enc
