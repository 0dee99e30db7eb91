/*
 * Codes a CU as intra by trial: once as a single PU and, at the greatest CU depth, also as four,
 * keeping the cheaper result in the candidate pair of that depth. TryPartMode searches the luma of
 * each PU in turn and copies the outcome out of the picture. DecideChroma then gives the winner a
 * chroma mode, following the transform tree that luma has fixed. The picture, the CU's records and
 * the rate estimator are working space shared by all trials, so each trial first sets the contexts
 * it starts from.
 */
#include "h265/src/ctu/intra/intra_decision.h"

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/intra/intra_prediction.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {

const CuCandidate* IntraDecision::DecideIntraCu(const QuadBlock& cu, const CabacContexts& entry, double costToBeat) {
  CandidatePair& pair = candidates_[cu.depth];
  // The limit is planted as the best cost, so a part mode has to come in strictly below it. With a
  // limit of 1000, a 2Nx2N result of 900 leaves NxN 900 to beat.
  pair.Best().cost = costToBeat;
  TryPartMode(cu, PartMode::k2Nx2N, entry);
  if (cu.depth == site_.params.maxCuDepth) TryPartMode(cu, PartMode::kNxN, entry);

  CuCandidate& best = pair.Best();
  if (best.cost < costToBeat && CodesChroma()) DecideChroma(cu, best);
  // Tested again because chroma may have raised the cost: a limit of 1000, luma at 950 and chroma
  // at 80 give 1030, hence null.
  return best.cost < costToBeat ? &best : nullptr;
}

void IntraDecision::TryPartMode(const QuadBlock& cu, PartMode partMode, const CabacContexts& entry) {
  CandidatePair& pair = candidates_[cu.depth];
  CuCandidate& trial = pair.Trial();
  trial.pus.fill(site_.NewRecord(cu, PredMode::kIntra, partMode));
  // Constrained prediction asks the CU's own earlier TUs whether they are intra.
  if (site_.pps.constrained_intra_pred_flag) std::ranges::fill(site_.Records(cu), trial.pus[0]);
  rateEst_.contexts = entry;

  const double budget = pair.Best().cost;
  const double headerCost = CuHeaderCost(rateEst_, site_, cu, trial.pus);
  // Each PU changes the contexts of the next ones' mode bits, so what those cost at least is not known beforehand.
  const double leastLaterPuCost = site_.RateCost(LeastIntraLumaModeBitsInAnyState());

  const TuSizeRange range(site_.params, cu, /*intra=*/true, partMode);
  const int puCount = PuCount(partMode);
  trial.cost = 0;
  for (int i = 0; i < puCount; ++i) {
    // The header and the least cost of later PUs are set aside first. With a budget of 1000, a
    // header of 20 and at least 5 for each later PU, the first of four gets 965.
    const double puBudget = Remaining(budget, trial.cost + headerCost + (puCount - 1 - i) * leastLaterPuCost);
    if (puBudget <= site_.RateCost(LeastIntraLumaModeBits(rateEst_.contexts))) return;
    const QuadBlock pu = puCount == 1 ? cu : cu.Quarter(i);
    const IntraCandidate luma = lumaSearch_.Search(pu, range, puBudget, trial.tuDepths);
    if (luma.cost >= puBudget) return;
    trial.cost += luma.cost;
    trial.pus[i].lumaIntraMode = static_cast<uint8_t>(luma.mode);
    // The next PUs derive their probable modes from this one.
    if (i + 1 < puCount) std::ranges::fill(site_.Records(pu), trial.pus[i]);
  }
  trial.cost += headerCost;
  if (trial.cost >= budget) return;

  // The search left its winner in the estimator and the picture, where the next part mode would
  // overwrite it.
  trial.contexts = rateEst_.contexts;
  CopyPlanes(site_.Reconstruction(cu), trial.reconstruction.View(), cu.Size(), /*withChroma=*/false);
  pair.KeepTrial();
}

// The later mode wins a tie. Mode 34, which stands in for a mode that equals the luma mode, is not tried.
void IntraDecision::DecideChroma(const QuadBlock& cu, CuCandidate& candidate) {
  const CabacContexts afterLuma = candidate.contexts;
  const int lumaMode = candidate.pus[0].lumaIntraMode;
  double bestCost = kNoCandidate;
  for (const int mode : GetChromaIntraCandidates(lumaMode)) {
    if (mode != kIntraDerived && (!SearchesChroma() || mode == kIntraLastAngular)) continue;
    rateEst_.contexts = afterLuma;
    // The derived mode is predicted with the luma mode but recorded under its own number, which is
    // what gets signalled.
    const double cost = TryChromaTree(cu, 0, candidate.tuDepths, mode == kIntraDerived ? lumaMode : mode);
    if (cost > bestCost) continue;
    bestCost = cost;
    for (CuPartData& pu : candidate.pus) pu.chromaIntraMode = static_cast<uint8_t>(mode);
    candidate.contexts = rateEst_.contexts;
    CopyBlock(site_.Reconstruction(cu).chroma, candidate.reconstruction.View().chroma, cu.Size(), cu.Size() / 2);
  }
  // Without chromaRd the chroma cost only picks the mode, and the CU is judged by luma alone.
  if (site_.params.chromaRd) candidate.cost += bestCost;
}

double IntraDecision::TryChromaTree(const QuadBlock& node, int tuDepth, const TuDepthMap& tuDepths, int mode) {
  // Chroma stops splitting at its smallest node, even where the luma tree goes one level deeper,
  // and codes one TU there.
  if (tuDepths[node.absPartIdx] == tuDepth || node.log2Size == kLog2MinChromaNode) {
    const BlockView block = PredictIntraTu(site_, node, mode, Plane::kChroma);
    return tuCoder_.TryChromaTu({node, mode, block, block}).cost;
  }
  double cost = 0;
  for (int i = 0; i < kQuarters; ++i) cost += TryChromaTree(node.Quarter(i), tuDepth + 1, tuDepths, mode);
  return cost;
}

}  // namespace H265Enc
