/*
 * Finds the luma mode and transform tree of a PU by coding the ranked modes for real. If trees are
 * searched, Shortlist first codes each mode with only the forced splits and drops the weaker ones;
 * RefineIntraLumaModes then codes the survivors within a shrinking budget. The tree functions
 * recurse over quarters and return a cost, where a result at or above the budget means failure and
 * may be incomplete. All trials write to the same picture area, estimator contexts and
 * trialDepths_, so whatever may still win is saved before the next trial and restored afterwards.
 */
#include "h265/src/ctu/intra/intra_luma_search.h"

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {

template <int kMaxSize>
void LumaSnapshot<kMaxSize>::Save(ConstBlockView block, int size, const H265RateEstimator& rateEst) {
  CopyBlock(block, {samples_, size, size, size}, size, size);
  contexts_ = rateEst.contexts;
}

template <int kMaxSize>
void LumaSnapshot<kMaxSize>::Restore(BlockView block, int size, H265RateEstimator& rateEst) const {
  CopyBlock({samples_, size, size, size}, block, size, size);
  rateEst.contexts = contexts_;
}

IntraCandidate IntraLumaSearch::Search(const QuadBlock& pu, const TuSizeRange& range, double budget,
                                       TuDepthMap& tuDepths) {
  IntraCandidateList& list = ranking_.DecideIntraLumaMode(pu, range, rateEst_.contexts);
  // The stored leaves belong to the previous PU until Shortlist codes new ones.
  leavesKnown_ = false;
  if (!SearchesTrees(range))
    return RefineIntraLumaModes(pu, range, list, TreeSearch::kForcedSplitsOnly, budget, tuDepths);
  Shortlist(pu, range, list, site_.params.intraCandidatesStage3[pu.log2Size]);
  return RefineIntraLumaModes(pu, range, list, TreeSearch::kAllSplits, budget, tuDepths);
}

// Where the tree leaves no choice, a second stage would only confirm the winner of the first.
bool IntraLumaSearch::SearchesTrees(const TuSizeRange& range) const {
  if (range.GetTuLog2MinSize() == range.GetTuLog2MaxSize()) return false;
  const IntraRdCandidateRule rule = site_.params.intraRdCandidateRule;
  return rule == IntraRdCandidateRule::kAlways ||
         (rule == IntraRdCandidateRule::kInIntraSlices && site_.IsIntraSlice());
}

void IntraLumaSearch::Shortlist(const QuadBlock& pu, const TuSizeRange& range, IntraCandidateList& list, int keep) {
  if (list.count <= keep) return;
  const CabacContexts entry = rateEst_.contexts;
  // A PU that has to split cannot be coded as one TU, so it is compared through its quarters and
  // leaves nothing to reuse.
  leavesKnown_ = range.GetTuSplitMode(pu) != SplitRule::kForced;
  for (IntraCandidate& candidate : std::span(list.entries).first(list.count)) {
    const TreeTrial trial{range, candidate.mode, TreeSearch::kForcedSplitsOnly};
    if (leavesKnown_) {
      // No budget applies here, as the costs are needed in full for the sorting and again in the
      // second stage.
      leaves_[candidate.mode] = TryLeaf(pu, trial, kUnlimited);
      leafCodings_[candidate.mode].Save(site_.Reconstruction(pu).luma, pu.Size(), rateEst_);
    }
    const double cost = leavesKnown_ ? leaves_[candidate.mode].cost : TryQuarters(pu, trial, kUnlimited);
    candidate.cost = cost + site_.RateCost(candidate.bits);
    rateEst_.contexts = entry;
  }
  list.KeepBest(keep);
}

IntraCandidate IntraLumaSearch::RefineIntraLumaModes(const QuadBlock& pu, const TuSizeRange& range,
                                                     const IntraCandidateList& list, TreeSearch search, double budget,
                                                     TuDepthMap& tuDepths) {
  const CabacContexts entry = rateEst_.contexts;
  const BlockView inPicture = site_.Reconstruction(pu).luma;
  LumaSnapshot<kMaxCtuSize> winner;
  // The budget poses as the best cost. If no mode beats it, it is returned unchanged and the mode
  // 0 means nothing, so callers have to compare the cost first.
  IntraCandidate best{.cost = budget, .mode = 0, .bits = 0};
  for (int i = 0; i < list.count; ++i) {
    IntraCandidate candidate = list.entries[i];
    const double modeCost = site_.RateCost(candidate.bits);
    if (modeCost >= best.cost) continue;
    rateEst_.contexts = entry;
    const TreeTrial trial{range, candidate.mode, search};
    const double treeBudget = Remaining(best.cost, modeCost);
    candidate.cost = modeCost + (leavesKnown_ ? TryKnownLeafAgainstQuarters(pu, trial, leaves_[trial.mode], treeBudget)
                                              : DecideIntraLumaTransformTree(pu, trial, treeBudget));
    if (candidate.cost >= best.cost) continue;
    best = candidate;
    tuDepths.CopyFrom(trialDepths_, pu);
    // The last trial's samples and contexts are still in place, so a win there needs no snapshot.
    if (i == list.count - 1) return best;
    winner.Save(inPicture, pu.Size(), rateEst_);
  }
  if (best.cost < budget) winner.Restore(inPicture, pu.Size(), rateEst_);
  return best;
}

double IntraLumaSearch::DecideIntraLumaTransformTree(const QuadBlock& node, const TreeTrial& trial, double budget) {
  const SplitRule rule = trial.range.GetTuSplitMode(node);
  if (rule == SplitRule::kForced) return TryQuarters(node, trial, budget);
  if (rule == SplitRule::kNever || trial.search == TreeSearch::kForcedSplitsOnly)
    return TryLeaf(node, trial, budget).cost;

  const CabacContexts entry = rateEst_.contexts;
  // The leaf may run up to the split threshold even if the budget is lower, because its cost also
  // decides whether splitting is tried. With a budget of 100 and a threshold of 300, a leaf of 250
  // ends the node without trying quarters.
  const RdResult leaf = TryLeaf(node, trial, std::max(budget, SplitThreshold(node)));
  if (!leaf.coded || leaf.cost < SplitThreshold(node)) return leaf.cost;

  const BlockView inPicture = site_.Reconstruction(node).luma;
  LumaSnapshot<kMaxIntraSize> whole;
  whole.Save(inPicture, node.Size(), rateEst_);
  rateEst_.contexts = entry;
  // The quarters have to beat both limits. With a leaf of 900 and a budget of 500 they may stop at
  // 520, which is returned as the lower cost and then rejected by the caller.
  const double splitCost = TryQuarters(node, trial, std::min(budget, leaf.cost));
  if (splitCost < leaf.cost) return splitCost;
  whole.Restore(inPicture, node.Size(), rateEst_);
  // The quarters wrote their own depths over the leaf's, so its depth is set again along with its
  // samples and contexts.
  trialDepths_.Set(node, trial.range.TuDepth(node));
  return leaf.cost;
}

// The same decision, where a winning leaf is taken up as the shortlist left it: coding it again from the same contexts
// would give the same samples, contexts and cost.
double IntraLumaSearch::TryKnownLeafAgainstQuarters(const QuadBlock& node, const TreeTrial& trial, const RdResult& leaf,
                                                    double budget) {
  if (leaf.coded && leaf.cost >= SplitThreshold(node)) {
    const CabacContexts entry = rateEst_.contexts;
    const double splitCost = TryQuarters(node, trial, std::min(budget, leaf.cost));
    if (splitCost < leaf.cost) return splitCost;
    rateEst_.contexts = entry;
  }
  // A leaf over the budget is rejected by the caller, so its samples are not brought back.
  if (leaf.cost >= budget) return leaf.cost;
  trialDepths_.Set(node, trial.range.TuDepth(node));
  leafCodings_[trial.mode].Restore(site_.Reconstruction(node).luma, node.Size(), rateEst_);
  return leaf.cost;
}

RdResult IntraLumaSearch::TryLeaf(const QuadBlock& node, const TreeTrial& trial, double budget) {
  trialDepths_.Set(node, trial.range.TuDepth(node));
  const TuJob job{node, trial.mode, ranking_.Predict(node, trial.mode), site_.Reconstruction(node).luma};
  return tuCoder_.TryLumaTu(job, trial.range, budget);
}

double IntraLumaSearch::TryQuarters(const QuadBlock& node, const TreeTrial& trial, double budget) {
  CuSyntax(rateEst_, site_).CodeTransformSplitFlag(trial.range, node, true);
  double cost = site_.RateCost(rateEst_.TakeBits());
  // Stops once the budget is used up. With a budget of 100, a split flag of 2 and quarters of 60
  // and 45, the sum is 107 after two quarters and the other two are skipped.
  for (int i = 0; i < kQuarters && cost < budget; ++i) {
    cost += DecideIntraLumaTransformTree(node.Quarter(i), trial, Remaining(budget, cost));
  }
  return cost;
}

}  // namespace H265Enc
