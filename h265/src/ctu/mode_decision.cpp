/*
 * Searches the coding tree by recursion: DecideCu prices a CU unsplit and, where the rules allow,
 * has DecideQuarters price it split, which calls DecideCu again one depth down. Both alternatives
 * share the picture's records, its reconstruction and the estimator's contexts. Quarters write
 * theirs as they are decided, so a split that wins is already in place, while an unsplit winner
 * waits as a candidate until Commit writes it over them.
 */
#include "h265/src/ctu/mode_decision.h"

#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/gpu_guidance.h"
#include "h265/src/ctu/split_statistics.h"
#include "h265/src/ctu/syntax/cu_syntax.h"

namespace H265Enc {
namespace {

// The option `splitExitThreshold` counts 256ths.
constexpr double kThresholdUnit = 1.0 / 256;

}  // namespace

void ModeDecision::DecideCtu() {
  site_.picture->splitStats[site_.ctbAddr] = {};
  depthFloor_ = site_.params.collocatedDepthLimit && !site_.IsIntraSlice() ? CollocatedDepthFloor(site_) : 0;
  inter_.StartCtu();
  DecideCu(site_.Root(), kUnlimited);
}

double ModeDecision::DecideCu(const QuadBlock& cu, double budget) {
  if (!site_.StartsInPicture(cu)) {
    MarkOutsidePicture(cu);
    return 0;
  }
  const SplitRule rule = SplitRuleFor(cu);
  if (rule == SplitRule::kForced) return DecideQuarters(cu, budget);

  const CabacContexts entry = rateEst_.contexts;
  // Whether a split is tried depends on the best unsplit candidate, however bad that is.
  const CuCandidate* best = DecideUnsplitCu(cu, entry, rule == SplitRule::kNever ? budget : kUnlimited);
  // Without a candidate, which happens in intra slices only, nothing is committed and the budget
  // itself is answer enough. With 1000 allowed and 600 spent, Remaining gives 400 plus 1/64, which
  // takes the caller's sum past 1000 and ends its loop.
  if (!best) return budget;
  if (rule == SplitRule::kOptional && IsWorthSplitting(cu, *best)) {
    rateEst_.contexts = entry;
    // A split that reaches the unsplit cost has lost, so the quarters may stop there. A tie also
    // keeps the CU whole.
    double splitCost = DecideQuarters(cu, std::min(budget, best->cost));
    CuSyntax(rateEst_, site_).CodeSplitFlag(cu, true);
    splitCost += site_.RateCost(rateEst_.TakeBits());
    if (splitCost < best->cost) return splitCost;
  }
  Commit(cu, *best);
  return best->cost;
}

double ModeDecision::DecideQuarters(const QuadBlock& cu, double budget) {
  // Later CUs are judged by the statistics, so costs that enter them count even when the split loses.
  const bool keepsStatistics = KeepsStatistics(cu.depth + 1);
  if (keepsStatistics) budget = kUnlimited;
  double sum = 0;
  for (int i = 0; i < kQuarters && sum < budget; ++i) {
    const QuadBlock quarter = cu.Quarter(i);
    const double cost = DecideCu(quarter, Remaining(budget, sum));
    // The quarter's first record speaks for the whole quarter, even if that was split further.
    // Quarters outside the picture are marked intra, which keeps their zero cost out of the means.
    if (keepsStatistics && !site_.cuData[quarter.absPartIdx].IsIntra()) {
      RecordCuCost(site_.picture->splitStats[site_.ctbAddr], quarter.depth, cost);
    }
    sum += cost;
  }
  return sum;
}

// Inter wins a tie.
const CuCandidate* ModeDecision::DecideUnsplitCu(const QuadBlock& cu, const CabacContexts& entry, double budget) {
  if (site_.IsIntraSlice()) return intra_.DecideIntraCu(cu, entry, budget);
  const CuCandidate& inter = inter_.DecideInterCu(cu, entry);
  if (EndsSearch(inter)) return &inter;
  const bool prescreens = site_.params.gpuPreAnalysis && site_.params.intraPrescreenRatio != 0;
  if (prescreens && !PassesIntraPrescreen(site_, cu)) return &inter;
  // Intra has to beat inter, so its budget ends at that cost. Inter is returned even when it
  // exceeds `budget`, and its cost then tells the caller.
  const CuCandidate* intra = intra_.DecideIntraCu(cu, entry, std::min(budget, inter.cost));
  return intra ? intra : &inter;
}

// They hold the costs of inter CUs, and are read only where a split is still possible.
bool ModeDecision::KeepsStatistics(int depth) const {
  return site_.params.splitExitThreshold != 0 && !site_.IsIntraSlice() && depth < site_.params.maxCuDepth;
}

SplitRule ModeDecision::SplitRuleFor(const QuadBlock& cu) const {
  const H265EncoderParams& params = site_.params;
  if (cu.depth >= params.maxCuDepth) return SplitRule::kNever;
  // With maxTuDepthIntra 1 and log2MaxTuSize 5, a CU of log2Size 6 gives 6 > 5 and has to split,
  // while one of log2Size 5 gives 5 and need not.
  const bool tooLargeForItsTus = cu.log2Size - params.maxTuDepthIntra + 1 > params.log2MaxTuSize;
  const bool forced = !site_.LiesInPicture(cu) || tooLargeForItsTus || cu.depth < depthFloor_;
  return forced ? SplitRule::kForced : SplitRule::kOptional;
}

// An inter CU without residual can be good enough to try neither intra nor a split.
bool ModeDecision::EndsSearch(const CuCandidate& candidate) const {
  if (candidate.IsIntra() || candidate.hasResidual) return false;
  return site_.params.zeroCbfEarlyExit || (site_.params.earlySkip && candidate.IsSkip());
}

bool ModeDecision::IsWorthSplitting(const QuadBlock& cu, const CuCandidate& best) const {
  const H265EncoderParams& params = site_.params;
  if (EndsSearch(best) || (best.IsSkip() && params.skipSplitRule == SkipSplitRule::kNeverSplitSkipped)) return false;
  if (best.cost < params.cuSplitThresholds[site_.qp][!site_.IsIntraSlice()][cu.depth]) return false;
  // Costs are recorded for quarters only, so depth 0 has no mean to compare with. Deeper down, a
  // threshold of 192 stands for 0.75: near a mean of 4000, a CU that costs less than 3000 stays
  // whole.
  if (params.splitExitThreshold == 0 || cu.depth == 0) return true;
  return best.cost >= params.splitExitThreshold * kThresholdUnit * NearbyMeanCuCost(site_, cu.depth);
}

void ModeDecision::Commit(const QuadBlock& cu, const CuCandidate& winner) {
  winner.WriteRecords(site_, cu);
  rateEst_.contexts = winner.contexts;
  const PlanesView inPicture = site_.Reconstruction(cu);
  if (winner.IsIntra()) return CopyPlanes(winner.reconstruction.View(), inPicture, cu.Size(), intra_.CodesChroma());

  const bool withChroma = site_.params.chromaRd;
  const CuSamples& samples = winner.hasResidual ? winner.reconstruction : winner.prediction;
  CopyPlanes(samples.View(), inPicture, cu.Size(), withChroma);
  // With RDOQ on, a CU that is not skipped does not count as staying empty even if it has no
  // residual here, so its prediction is kept below.
  const bool staysEmpty = winner.IsSkip() || (!winner.hasResidual && !site_.params.rdoq);
  decidedInter_.staysEmpty[cu.absPartIdx] = staysEmpty;
  if (staysEmpty) return;
  CopyPlanes(winner.prediction.View(), decidedInter_.prediction.View().Crop(cu.x, cu.y), cu.Size(), withChroma);
}

// Later pictures read these records when they look at the depths of this CTU.
void ModeDecision::MarkOutsidePicture(const QuadBlock& cu) const {
  CuPartData record = site_.NewRecord(cu, PredMode::kIntra, PartMode::k2Nx2N);
  record.depth = static_cast<uint8_t>(site_.params.maxCuDepth);
  record.lumaIntraMode = kIntraPlanar;
  std::ranges::fill(site_.Records(cu), record);
}

}  // namespace H265Enc
