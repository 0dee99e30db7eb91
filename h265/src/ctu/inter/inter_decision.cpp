/*
 * Finds the cheapest way to inter code a CU, in up to two stages. First the best merge candidate
 * is priced as a skip and, with early skip, also with a residual; this can end the decision.
 * Otherwise motion is searched for each allowed part mode, and the modes are compared either by
 * full rate-distortion cost or by SATD with a full evaluation of the winner alone. Candidates live
 * in a pair per CU depth: a trial replaces the best one only when it is strictly cheaper. Each
 * evaluation must first set the shared estimator back to the CU's entry contexts.
 */
#include "h265/src/ctu/inter/inter_decision.h"

#include <algorithm>
#include <cstdlib>

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {
namespace {

// What chroma counts for in the cost of a skipped CU when the other candidates have no chroma cost.
constexpr double kSkipChromaWeight = 0.25;

void MarkPuAsMerge(CuPartData& record, const MergeCandList& list, int mergeIdx) {
  record.SetMotion(list[mergeIdx]);
  record.merge = true;
  record.mergeIdx = static_cast<uint8_t>(mergeIdx);
}

// Motion that equals a merge candidate is merged, any other is coded against the nearer predictor.
void SignalMotion(CuPartData& record, const Motion& motion, const PuCandidates& candidates) {
  // The lowest matching index is taken, and a merged PU needs no vector difference.
  for (int i = 0; i < kMergeCandidates; ++i) {
    if (IsSameMotion(candidates.merge[i], motion)) return MarkPuAsMerge(record, candidates.merge, i);
  }
  record.SetMotion(motion);
  const auto length = [](MotionVector mvd) { return std::abs(mvd.x) + std::abs(mvd.y); };
  for (int list = 0; list < kNumRefLists; ++list) {
    if (!motion.Uses(list)) continue;
    const AmvpCandList& predictors = candidates.amvp[list][motion.refIdx[list]];
    // For the vector (10, 4) and the predictors (8, 4) and (10, 0) the lengths are 2 and 4, so the
    // first is used with the difference (2, 0). A tie also goes to the first.
    const bool second = length(motion.mv[list] - predictors[1]) < length(motion.mv[list] - predictors[0]);
    record.mvpIdx[list] = second;
    record.mvd[list] = motion.mv[list] - predictors[second];
  }
}

}  // namespace

const CuCandidate& InterDecision::DecideInterCu(const QuadBlock& block, const CabacContexts& entry) {
  const Cu cu{block, entry, candidates_[block.depth]};
  // These candidates serve both the merge test and the unsplit search. They are gathered before
  // SearchPartMode writes trial records into the CU.
  PuCandidates whole(site_, PuInfo(block, PartMode::k2Nx2N, 0));
  if (TryMerge(cu, whole)) return cu.candidates.Best();
  if (site_.params.satdPartDecision) {
    ChoosePartModeBySatd(cu, whole);
  } else {
    ChoosePartModeByRd(cu, whole);
  }
  return cu.candidates.Best();
}

bool InterDecision::TryMerge(const Cu& cu, const PuCandidates& whole) {
  // The merged CU goes straight into the best slot, so its cost is what the searched part modes
  // have to beat.
  CuCandidate& merged = cu.candidates.Best();
  CuPartData& record = merged.pus[0];
  record = site_.NewRecord(cu.block, PredMode::kInter, PartMode::k2Nx2N);
  MarkPuAsMerge(record, whole.merge, search_.ChooseMergeCandidate(whole));
  PredictInterCu(cu.block, merged);

  rateEst_.contexts = cu.entry;
  record.skip = true;
  const double skipHeaderCost = CuHeaderCost(rateEst_, site_, cu.block, merged.pus);
  merged.contexts = rateEst_.contexts;
  merged.hasResidual = false;

  double withResidual = kNoCandidate;
  if (site_.params.earlySkip) {
    // Left unskipped even without a residual, so that the final pass may still find one in chroma.
    record.skip = false;
    const RdResult residual = residual_.EvalInterResidualFixedDepth(cu.block, merged);
    if (!residual.coded) {
      merged.cost = residual.cost + skipHeaderCost;
      merged.contexts = rateEst_.contexts;
      return true;
    }
    // The skip header and the residual have moved the contexts on, and the unskipped header has to
    // be priced from the CU's start.
    rateEst_.contexts = cu.entry;
    withResidual = CuHeaderCost(rateEst_, site_, cu.block, merged.pus) + residual.cost;
  }

  const double skipped = SkipCost(cu.block, merged, skipHeaderCost);
  merged.cost = std::min(skipped, withResidual);
  // A tie goes to the skip. Without the early skip test no residual was tried, and the skip
  // stands.
  merged.hasResidual = withResidual < skipped;
  record.skip = !merged.hasResidual;
  if (merged.hasResidual) {
    merged.contexts = rateEst_.contexts;
  } else {
    // The early skip test has filled the map with the depth of the smallest TUs, which a skipped
    // CU does not have.
    merged.tuDepths.Set(cu.block, 0);
  }
  return false;
}

void InterDecision::PredictInterCu(const QuadBlock& cu, CuCandidate& candidate) {
  const PlanesView to = candidate.prediction.View();
  const PartMode partMode = candidate.pus[0].partMode;
  // Backwards, because the search still holds the last PU's interpolations.
  for (int i = PuCount(partMode) - 1; i >= 0; --i) {
    const PuRect rect = GetPuRect(cu, partMode, i);
    search_.PredictInterLumaPu(rect, candidate.pus[i].GetMotion(), to.luma.Crop(rect.x - cu.x, rect.y - cu.y));
  }
  if (site_.params.chromaRd) compensator_.PredictInterChromaCu(cu, candidate.pus, to.chroma);
}

// The skip bits, the luma error and the weighted chroma error, added in this order: decisions compare the sums, so
// the order of the additions is part of the result.
double InterDecision::SkipCost(const QuadBlock& cu, CuCandidate& candidate, double headerCost) const {
  // Without `chromaRd` PredictInterCu has left chroma out, so it is predicted here before its
  // error is measured.
  if (!site_.params.chromaRd) compensator_.PredictInterChromaCu(cu, candidate.pus, candidate.prediction.View().chroma);
  const ConstPlanesView source = site_.Source(cu), prediction = candidate.prediction.View();
  const int size = cu.Size();
  const double chromaWeight = site_.params.chromaRd ? 1 : kSkipChromaWeight;
  return headerCost + SumSquaredError(source.luma, prediction.luma, size, size) +
         chromaWeight * SumSquaredError(source.chroma, prediction.chroma, size, size / 2);
}

template <typename Evaluate>
void InterDecision::ForEachPartMode(const QuadBlock& cu, PuCandidates& whole, Evaluate evaluate) {
  using enum PartMode;
  // The unsplit mode goes first because its motion is the reference for the repeat test below.
  const PuRecords unsplit{SearchPu(cu, whole, kFromList0)};
  if (!evaluate(unsplit)) return;
  // A split whose PUs all move like the unsplit CU gives the same prediction, so it is dropped
  // before the costly evaluation.
  const auto repeatsUnsplit = [&](const CuPartData& pu) {
    return IsSameMotion(pu.GetMotion(), unsplit[0].GetMotion());
  };
  for (const PartMode partMode : {kNxN, kNx2N, k2NxN, k2NxnU, k2NxnD, knRx2N, knLx2N}) {
    if (!Allows(cu, partMode)) continue;
    const PuRecords pus = SearchPartMode(cu, partMode);
    if (!std::all_of(pus.begin(), pus.begin() + PuCount(partMode), repeatsUnsplit) && !evaluate(pus)) return;
  }
}

bool InterDecision::Allows(const QuadBlock& cu, PartMode partMode) const {
  const H265EncoderParams& params = site_.params;
  switch (partMode) {
    // H.265 allows four inter PUs only in the smallest CUs, and not in those of 8x8, which would
    // give 4x4 PUs.
    case PartMode::kNxN: return cu.depth == params.maxCuDepth && cu.log2Size > kMinLog2CuSize;
    case PartMode::kNx2N:
    case PartMode::k2NxN: return params.partitionModes != PartitionModes::kSquare;
    default: return params.ampAtDepth[cu.depth];
  }
}

PuRecords InterDecision::SearchPartMode(const QuadBlock& cu, PartMode partMode) {
  PuRecords pus;
  const int count = PuCount(partMode);
  for (int i = 0; i < count; ++i) {
    PuCandidates candidates(site_, PuInfo(cu, partMode, i));
    // The candidates must be built inside the loop, after the previous PU's record has been filled
    // in, because merge and AMVP read their neighbours from the records. The direction of the
    // previous PU is handed to the search as well.
    pus[i] = SearchPu(cu, candidates, i == 0 ? kFromList0 : DirectionOf(pus[i - 1].GetMotion()));
    // The next PUs take their candidates from this one.
    if (i + 1 < count) site_.FillRecords(candidates.pu.rect, pus[i]);
  }
  return pus;
}

CuPartData InterDecision::SearchPu(const QuadBlock& cu, PuCandidates& candidates, InterDirection previous) {
  CuPartData record = site_.NewRecord(cu, PredMode::kInter, candidates.pu.partMode);
  SignalMotion(record, search_.MotionSearchPu(candidates, previous), candidates);
  return record;
}

void InterDecision::ChoosePartModeByRd(const Cu& cu, PuCandidates& whole) {
  ForEachPartMode(cu.block, whole, [&](const PuRecords& pus) {
    // With `zeroCbfEarlyExit` a new best candidate without residual ends the search. A mode that
    // lost does not, even if it has no residual either.
    const bool won = EvalInterCuRd(cu, pus);
    return !(won && site_.params.zeroCbfEarlyExit && !cu.candidates.Best().hasResidual);
  });
}

void InterDecision::ChoosePartModeBySatd(const Cu& cu, PuCandidates& whole) {
  PuRecords best;
  int bestSatd = std::numeric_limits<int>::max();
  ForEachPartMode(cu.block, whole, [&](const PuRecords& pus) {
    int satd = 0;
    for (int i = 0; i < PuCount(pus[0].partMode); ++i) {
      satd += search_.RecostPuMotion(GetPuRect(cu.block, pus[0].partMode, i), pus[i].GetMotion());
    }
    // Only a smaller sum replaces the records, so the earlier mode keeps a tie. A sum of 0 cannot
    // be beaten and stops the search.
    if (satd < bestSatd) {
      best = pus;
      bestSatd = satd;
    }
    return bestSatd != 0;
  });
  // The winner still has to beat the merged CU at full cost, otherwise the merged CU stays the
  // best candidate.
  EvalInterCuRd(cu, best);
}

// Prices one set of PUs in the trial slot and gives up as soon as the cost reaches that of the
// best candidate. Until KeepTrial the best slot is untouched, so an early return needs no cleanup
// beyond the contexts, which the next evaluation resets.
bool InterDecision::EvalInterCuRd(const Cu& cu, const PuRecords& pus) {
  const double costToBeat = cu.candidates.Best().cost;
  CuCandidate& trial = cu.candidates.Trial();
  trial.pus = pus;
  rateEst_.contexts = cu.entry;
  // The header has contexts of its own, so it can be counted first unless the residual decides whether it is a skip.
  const bool maySkip = IsCodedAsSkip(pus[0], /*hasResidual=*/false);
  // A possible skip starts with a header cost of 0. The residual then gets the whole budget, and
  // the header is priced once the skip flag is known.
  double headerCost = maySkip ? 0 : CuHeaderCost(rateEst_, site_, cu.block, pus);
  if (headerCost >= costToBeat) return false;

  PredictInterCu(cu.block, trial);
  // The residual may stop early once it has used up the budget. Its sum is then incomplete, but
  // large enough to fail the comparison below.
  const RdResult residual = residual_.EvalInterResidual(cu.block, trial, Remaining(costToBeat, headerCost));
  trial.hasResidual = residual.coded;
  if (maySkip) {
    trial.pus[0].skip = !residual.coded;
    headerCost = CuHeaderCost(rateEst_, site_, cu.block, trial.pus);
  }
  trial.cost = residual.cost + headerCost;
  if (trial.cost >= costToBeat) return false;
  trial.contexts = rateEst_.contexts;
  cu.candidates.KeepTrial();
  return true;
}

}  // namespace H265Enc
