#include "h265/src/ctu/intra/intra_luma_search.h"

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {
namespace {

// Values of the option `intraRdCandidateRule`.
constexpr int kTwoStagesAlways = 1;
constexpr int kTwoStagesInIntraSlices = 3;

// The luma reconstruction of a block and the contexts after its bits, kept while an alternative is tried.
template <int kMaxSize>
class LumaSnapshot {
 public:
  void Save(ConstBlockView block, int size, const H265RateEstimator& rateEst) {
    CopyBlock(block, {samples_, size}, size, size);
    contexts_ = rateEst.contexts;
  }
  void Restore(BlockView block, int size, H265RateEstimator& rateEst) const {
    CopyBlock({samples_, size}, block, size, size);
    rateEst.contexts = contexts_;
  }

 private:
  CabacContexts contexts_;
  uint8_t samples_[kMaxSize * kMaxSize];
};

}  // namespace

IntraCandidate IntraLumaSearch::Search(const QuadBlock& pu, const TuSizeRange& range, double budget,
                                       TuDepthMap& tuDepths) {
  IntraCandidateList& list = ranking_.DecideIntraLumaMode(pu, range, rateEst_.contexts);
  if (!IsTwoStage()) return RefineIntraLumaModes(pu, range, list, TreeSearch::kForcedSplitsOnly, budget, tuDepths);
  Shortlist(pu, range, list, site_.params.intraCandidatesStage3[pu.log2Size]);
  return RefineIntraLumaModes(pu, range, list, TreeSearch::kAllSplits, budget, tuDepths);
}

bool IntraLumaSearch::IsTwoStage() const {
  const int rule = site_.params.intraRdCandidateRule;
  return rule == kTwoStagesAlways || (rule == kTwoStagesInIntraSlices && site_.IsIntraSlice());
}

void IntraLumaSearch::Shortlist(const QuadBlock& pu, const TuSizeRange& range, IntraCandidateList& list, int keep) {
  if (list.count <= keep) return;
  const CabacContexts entry = rateEst_.contexts;
  for (IntraCandidate& candidate : std::span(list.entries).first(list.count)) {
    candidate.cost =
        DecideIntraLumaTransformTree(pu, {range, candidate.mode, TreeSearch::kForcedSplitsOnly}, kUnlimited) +
        site_.RateCost(candidate.bits);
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
  IntraCandidate best{.cost = budget, .mode = 0, .bits = 0};
  for (int i = 0; i < list.count; ++i) {
    IntraCandidate candidate = list.entries[i];
    const double modeCost = site_.RateCost(candidate.bits);
    if (modeCost >= best.cost) continue;
    rateEst_.contexts = entry;
    candidate.cost =
        DecideIntraLumaTransformTree(pu, {range, candidate.mode, search}, Remaining(best.cost, modeCost)) + modeCost;
    if (candidate.cost >= best.cost) continue;
    best = candidate;
    tuDepths.CopyFrom(trialDepths_, pu);
    if (i == list.count - 1) return best;
    winner.Save(inPicture, pu.Size(), rateEst_);
  }
  if (best.cost < budget) winner.Restore(inPicture, pu.Size(), rateEst_);
  return best;
}

double IntraLumaSearch::DecideIntraLumaTransformTree(const QuadBlock& node, const TreeTrial& trial, double budget) {
  const SplitRule rule = trial.range.GetTuSplitMode(node);
  if (rule == SplitRule::kForced) return TryQuarters(node, trial, budget);

  const BlockView inPicture = site_.Reconstruction(node).luma;
  const auto tryLeaf = [&](double leafBudget) {
    trialDepths_.Set(node, trial.range.TuDepth(node));
    return tuCoder_.TryLumaTu({node, trial.mode, ranking_.Predict(node, trial.mode), inPicture}, trial.range,
                              leafBudget);
  };
  if (rule == SplitRule::kNever || trial.search == TreeSearch::kForcedSplitsOnly) return tryLeaf(budget).cost;

  const CabacContexts entry = rateEst_.contexts;
  const double threshold = site_.params.tuSplitThresholds[site_.qp][0][node.depth];
  const RdResult leaf = tryLeaf(std::max(budget, threshold));
  if (!leaf.coded || leaf.cost < threshold) return leaf.cost;

  LumaSnapshot<kMaxIntraSize> whole;
  whole.Save(inPicture, node.Size(), rateEst_);
  rateEst_.contexts = entry;
  const double splitCost = TryQuarters(node, trial, std::min(budget, leaf.cost));
  if (splitCost < leaf.cost) return splitCost;
  whole.Restore(inPicture, node.Size(), rateEst_);
  trialDepths_.Set(node, trial.range.TuDepth(node));
  return leaf.cost;
}

double IntraLumaSearch::TryQuarters(const QuadBlock& node, const TreeTrial& trial, double budget) {
  CuSyntax(rateEst_, site_).CodeTransformSplitFlag(trial.range, node, true);
  double cost = site_.RateCost(rateEst_.TakeBits());
  for (int i = 0; i < kQuarters && cost < budget; ++i) {
    cost += DecideIntraLumaTransformTree(node.Quarter(i), trial, Remaining(budget, cost));
  }
  return cost;
}

}  // namespace H265Enc
