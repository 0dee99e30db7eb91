// Decides a CTU's coding tree, depth first: for each CU the best inter candidate against the best intra candidate, and
// the winner against the CU's four quarters. A cost is squared error plus lambda times estimated bits, and every
// alternative is priced from the same context states.
#pragma once

#include "h265/src/ctu/decided_inter.h"
#include "h265/src/ctu/inter/inter_decision.h"
#include "h265/src/ctu/intra/intra_decision.h"

namespace H265Enc {

class ModeDecision {
 public:
  ModeDecision(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder, const MotionCompensator& compensator)
      : site_(site), rateEst_(rateEst), inter_(site, rateEst, tuCoder, compensator), intra_(site, rateEst, tuCoder) {}

  // Leaves the tree in the CTU's records, without coded-block flags, and its luma reconstruction in the picture.
  void DecideCtu();

  DecidedInter& Inter() { return decidedInter_; }

 private:
  // Both return the cost, and within the budget leave what they chose in the CTU and the estimator.
  double DecideCu(const QuadBlock& cu, double budget);
  double DecideQuarters(const QuadBlock& cu, double budget);
  // Null when there is no candidate within the budget.
  const CuCandidate* DecideUnsplitCu(const QuadBlock& cu, const CabacContexts& entry, double budget);

  SplitRule SplitRuleFor(const QuadBlock& cu) const;
  bool KeepsStatistics(int depth) const;
  bool EndsSearch(const CuCandidate& candidate) const;
  bool IsWorthSplitting(const QuadBlock& cu, const CuCandidate& best) const;

  void Commit(const QuadBlock& cu, const CuCandidate& winner);
  void MarkOutsidePicture(const QuadBlock& cu) const;

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  InterDecision inter_;
  IntraDecision intra_;
  int depthFloor_ = 0;  // CUs above it are split untried
  DecidedInter decidedInter_;
};

}  // namespace H265Enc
