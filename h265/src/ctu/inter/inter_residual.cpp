/*
 * Prices luma and, with `chromaRd`, chroma residuals of a predicted inter CU, with either a
 * searched or a uniform transform tree. The search codes a node whole, then as quarters in a side
 * buffer, and keeps the cheaper. Contexts, TU depths and reconstruction must agree with the
 * choice, so a lost split is undone in each. A sum that reaches the budget may be incomplete and
 * is only good for rejecting the candidate.
 */
#include "h265/src/ctu/inter/inter_residual.h"

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {

RdResult InterResidual::EvalInterResidual(const QuadBlock& cu, CuCandidate& candidate, double budget) {
  const TuSizeRange range(site_.params, cu, /*intra=*/false, candidate.pus[0].partMode);
  const Node root{cu, candidate.prediction.View(), candidate.reconstruction.View()};
  RdResult sum;
  // A 64x64 CU with TUs of at most 32x32 starts as four separate trees.
  cu.ForEachBelow(cu.log2Size - range.GetTuLog2MaxSize(), [&](const QuadBlock& tu) {
    sum += DecideInterTransformTree(root.Below(tu), range, Remaining(budget, sum.cost), candidate.tuDepths);
    return sum.cost < budget;
  });
  // Here even the largest luma TUs are too small to carry chroma, so no node of the trees has
  // priced it.
  if (site_.params.chromaRd && range.GetTuLog2MaxSize() < kLog2MinChromaNode && sum.cost < budget) {
    sum += TryChromaTus(root, kLog2MinChromaNode);
  }
  return sum;
}

RdResult InterResidual::EvalInterResidualFixedDepth(const QuadBlock& cu, CuCandidate& candidate) {
  const TuSizeRange range(site_.params, cu, /*intra=*/false, PartMode::k2Nx2N);
  const Node root{cu, candidate.prediction.View(), candidate.reconstruction.View()};
  // A 32x32 CU with 8x8 as its smallest TU gets depth 5 - 3 = 2, which is 16 TUs.
  const int tuDepth = cu.log2Size - range.GetTuLog2MinSize();
  candidate.tuDepths.Set(cu, tuDepth);
  RdResult sum;
  cu.ForEachBelow(tuDepth, [&](const QuadBlock& tu) {
    sum += tuCoder_.TryLumaTu(root.Below(tu).Job(Plane::kLuma), range, kUnlimited);
    return true;
  });
  if (site_.params.chromaRd) sum += TryChromaTus(root, std::max(range.GetTuLog2MinSize(), kLog2MinChromaNode));
  return sum;
}

RdResult InterResidual::TryChromaTus(const Node& root, int log2NodeSize) {
  RdResult sum;
  root.block.ForEachBelow(root.block.log2Size - log2NodeSize, [&](const QuadBlock& node) {
    sum += tuCoder_.TryChromaTu(root.Below(node).Job(Plane::kChroma));
    return true;
  });
  return sum;
}

RdResult InterResidual::DecideInterTransformTree(const Node& node, const TuSizeRange& range, double budget,
                                                 TuDepthMap& tuDepths) {
  const QuadBlock& block = node.block;
  const bool maySplit = range.GetTuSplitMode(block) == SplitRule::kOptional;
  CabacContexts entry;
  if (maySplit) entry = rateEst_.contexts;

  tuDepths.Set(block, range.TuDepth(block));
  // A node that may split is coded without a limit, since its full cost is the mark for the split.
  RdResult whole = tuCoder_.TryLumaTu(node.Job(Plane::kLuma), range, maySplit ? kUnlimited : budget);
  if (!maySplit && whole.cost >= budget) return whole;
  const RdResult chroma = HasOwnChroma(block) ? tuCoder_.TryChromaTu(node.Job(Plane::kChroma)) : RdResult{};
  whole += chroma;
  if (!maySplit || !whole.coded || whole.cost < site_.params.tuSplitThresholds[site_.qp][1][block.depth]) return whole;

  const CabacContexts afterWhole = rateEst_.contexts;
  rateEst_.contexts = entry;
  // Each node size has its own buffer, so a quarter that tries a split of its own does not
  // overwrite its parent's trial.
  const Node trial{block, node.prediction, splitTrials_[block.log2Size - kMinLog2TuSize - 1].View()};
  const bool quartersHaveChroma = HasOwnChroma(block.Quarter(0));
  const double splitBudget = std::min(budget, whole.cost);
  // Quarters too small for chroma share the chroma of the whole node. With a budget of 500 and
  // chroma at 60, the luma quarters stop at 440.
  const double sharedCost = quartersHaveChroma ? 0 : chroma.cost;
  RdResult split;
  for (int i = 0; i < kQuarters && split.cost + sharedCost < splitBudget; ++i) {
    const double quarterBudget = Remaining(splitBudget, split.cost + sharedCost);
    split += DecideInterTransformTree(trial.Below(block.Quarter(i)), range, quarterBudget, tuDepths);
  }
  if (!quartersHaveChroma) split += chroma;
  CuSyntax(rateEst_, site_).CodeTransformSplitFlag(range, block, true);
  split.cost += site_.RateCost(rateEst_.TakeBits());

  if (split.cost < whole.cost) {
    // Shared chroma is not copied, as the whole node's trial has already put it in place.
    CopyPlanes(trial.reconstruction, node.reconstruction, block.Size(), quartersHaveChroma);
    return split;
  }
  // The quarters have moved the contexts and overwritten the depths. The samples need no repair,
  // because the split wrote to its own buffer.
  rateEst_.contexts = afterWhole;
  tuDepths.Set(block, range.TuDepth(block));
  return whole;
}

}  // namespace H265Enc
