/*
 * Searches the motion of a PU and prices the alternatives against each other. `MotionSearchPu`
 * first fills the AMVP lists, then finds the best vector of each list, joins the two into a pair
 * that may be refined, and measures the merge candidates; the lowest cost wins. All measurements
 * go through one shared `meter_`, which works on the PU last given to it, so each public entry
 * point sets its PU before measuring. `StartCtu` has to run before the first search of a CTU,
 * because it loads the slice's lambda and resets the meter.
 */
#include "h265/src/ctu/inter/motion_search.h"

#include <algorithm>
#include <utility>

#include "h265/src/ctu/gpu_guidance.h"

namespace H265Enc {
namespace {

constexpr int kMvpFlagBits = 1;

}  // namespace

void MotionSearch::StartCtu() {
  rates_.SetLambda(site_.slice->rd.motionLambda);
  meter_.StartCtu();
}

void MotionSearch::PredictInterLumaPu(const PuRect& rect, const Motion& motion, BlockView to) {
  meter_.SetPu(rect);
  meter_.Predict(motion, to);
}

int MotionSearch::ChooseMergeCandidate(const PuCandidates& candidates) {
  meter_.SetPu(candidates.pu.rect);
  int best = 0, bestCost = kNotTried;
  for (int i = 0; i < kMergeCandidates; ++i) {
    // The SAD cannot be negative, so a candidate whose index alone costs as much as the best total
    // cannot win and is not measured.
    if (candidates.merge[i].IsNone() || rates_.OfMergeIdx(i) >= bestCost) continue;
    if (const int cost = meter_.Cost(candidates.merge[i], Metric::kSad) + rates_.OfMergeIdx(i); cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

int MotionSearch::RecostPuMotion(const PuRect& rect, const Motion& motion) {
  meter_.SetPu(rect);
  return meter_.Cost(motion, Metric::kSatd);
}

Motion MotionSearch::MotionSearchPu(PuCandidates& candidates, InterDirection previous) {
  const PuInfo& pu = candidates.pu;
  // The searches below price their vectors against these lists, so they must be filled first.
  BuildAmvpListsAllRefs(site_, pu.rect, candidates.neighbours, candidates.amvp);
  meter_.SetPu(pu.rect);
  const auto directionBits = GetInterDirBits(pu, site_.slice->type, previous);
  const UniResults uni = SearchLists(candidates, directionBits);
  // List 0 is the only list of a P slice, so its result is final here.
  if (IsGpuSeeded(pu) && site_.slice->type == SliceType::kP) return uni[0].motion;

  const bool triesBi = site_.NumRefLists() == kNumRefLists && !pu.rect.ForbidsBiPrediction();
  // With an early skip test, the CU's merge candidates have had their turn with a residual.
  const bool triesMerge = !(site_.params.earlySkip && pu.partMode == PartMode::k2Nx2N);
  // An alternative that is not tried keeps the cost `kNotTried`, the largest int, and so loses to
  // any that was measured.
  const MotionCost bi = triesBi ? SearchBi(candidates, uni, directionBits[kFromBoth]) : MotionCost{};
  const MotionCost merge = triesMerge ? SearchMerge(candidates) : MotionCost{};
  // In the order in which they win ties.
  const MotionCost results[] = {merge, uni[0], uni[1], bi};
  // The minimum returns the first of equal elements, so merge beats a single list at the same
  // cost, and a single list beats the pair.
  return std::ranges::min(results, {}, &MotionCost::cost).motion;
}

MotionSearch::UniResults MotionSearch::SearchLists(const PuCandidates& candidates,
                                                   const std::array<int, 3>& directionBits) {
  UniResults best;
  std::array<VectorCost, kMaxRefFrames> inList0;
  for (int list = 0; list < site_.NumRefLists(); ++list) {
    for (int refIdx = 0; refIdx < site_.slice->numRefIdx[list]; ++refIdx) {
      VectorCost found;
      // A picture that is also in list 0 was searched there already. A negative entry means that
      // it has no twin and needs its own search.
      if (const int twin = list == 0 ? -1 : site_.Refs().list1ToList0[refIdx]; twin < 0) {
        found = SearchReference(candidates, list, refIdx);
      } else {
        found = inList0[twin];
        const int mvdCost = rates_.OfMvd(found.mv, candidates.amvp[list][refIdx]);
        // Only the vector's rate changes, since the predictors differ between the lists. A cost of
        // 500 that includes 20 for the vector becomes 506 when the new rate is 26.
        found.cost += mvdCost - std::exchange(found.mvdCost, mvdCost);
      }
      // Kept before the header bits are added, because the index and direction bits of list 1 are
      // different.
      if (list == 0) inList0[refIdx] = found;
      const int total = found.cost + rates_.OfBits(RefIdxBits(list, refIdx) + directionBits[list] + kMvpFlagBits);
      // The strict comparison leaves a tie to the lower reference index. The vector's share is
      // stored apart so that `SearchBi` can add it to the price of the pair.
      if (total < best[list].cost) best[list] = {Motion::Uni(list, refIdx, found.mv), total, found.mvdCost};
    }
  }
  return best;
}

bool MotionSearch::IsGpuSeeded(const PuInfo& pu) const { return site_.params.gpuPreAnalysis && HasGpuVectors(pu.rect); }

VectorCost MotionSearch::SearchReference(const PuCandidates& candidates, int list, int refIdx) {
  if (IsGpuSeeded(candidates.pu)) {
    return GpuSeededVector(site_, candidates.pu.rect, list, refIdx, rates_, candidates.amvp[list][refIdx]);
  }
  return VectorSearch(site_.params, compensator_.Bounds(), rates_, meter_, meter_.PictureOf(list, refIdx),
                      candidates.amvp[list][refIdx])
      .Run(candidates.pu.rect);
}

MotionSearch::MotionCost MotionSearch::SearchBi(const PuCandidates& candidates, const UniResults& uni,
                                                int directionBits) {
  MotionCost bi{uni[0].motion};
  bi.motion.Set(1, uni[1].motion.refIdx[1], uni[1].motion.mv[1]);
  bi.cost = meter_.Cost(bi.motion, SubSampleMetric(site_.params)) + uni[0].mvdCost + uni[1].mvdCost;
  // With a best single cost of 800 the pair must stay below 900. The single costs already contain
  // their header bits, while the pair's do not.
  if (!IsWorthRefiningBi(bi.cost, std::min(uni[0].cost, uni[1].cost))) return {};

  RefineBi(candidates, bi);
  const int refIdxBits = RefIdxBits(0, bi.motion.refIdx[0]) + RefIdxBits(1, bi.motion.refIdx[1]);
  // Refinement moves vectors but keeps the reference indices, so the header bits can wait until it
  // is done.
  bi.cost += rates_.OfBits(refIdxBits + directionBits + kMvpFlagBits);
  return bi;
}

// Each pass moves one component of one vector by a quarter sample, for as long as that helps.
void MotionSearch::RefineBi(const PuCandidates& candidates, MotionCost& best) {
  static constexpr std::pair<int, int> kMoves[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  // Counting from 1 means that a setting of 4 allows three passes, and 1 leaves the pair as it
  // was.
  for (int pass = 1; pass < site_.params.biSearchIterations; ++pass) {
    const MotionCost start = best;
    // When both vectors and pictures are the same, moving either one gives the same two
    // predictions to average, so the second list would only repeat the work.
    const int movingLists = compensator_.HasIdenticalBiMotion(start.motion) ? 1 : kNumRefLists;
    for (int list = 0; list < movingLists; ++list) {
      for (const auto& [dx, dy] : kMoves) {
        const int x = start.motion.mv[list].x + dx, y = start.motion.mv[list].y + dy;
        // The sum is formed as int, and a move past the 16-bit range is skipped instead of
        // wrapping around.
        if (!std::in_range<int16_t>(x) || !std::in_range<int16_t>(y)) continue;
        // Each trial starts from the vectors at the beginning of the pass, not from the best so
        // far, so a pass keeps at most one move.
        Motion moved = start.motion;
        moved.mv[list] = MotionVector::Of(x, y);
        const int cost = meter_.Cost(moved, SubSampleMetric(site_.params)) + BiMvdCost(candidates, moved);
        if (cost < best.cost) best = {moved, cost};
      }
    }
    // Without a gain the next pass would try the same moves again.
    if (best.cost == start.cost) return;
  }
}

int MotionSearch::BiMvdCost(const PuCandidates& candidates, const Motion& motion) const {
  return rates_.OfMvd(motion.mv[0], candidates.amvp[0][motion.refIdx[0]]) +
         rates_.OfMvd(motion.mv[1], candidates.amvp[1][motion.refIdx[1]]);
}

// The later candidate wins a tie.
MotionSearch::MotionCost MotionSearch::SearchMerge(const PuCandidates& candidates) {
  MotionCost best;
  for (int i = 0; i < kMergeCandidates; ++i) {
    const Motion& motion = candidates.merge[i];
    if (motion.IsNone()) continue;
    // A merge index implies direction, references and vectors, so it is the only rate here.
    const int cost = meter_.Cost(motion, SubSampleMetric(site_.params)) + rates_.OfMergeIdx(i);
    if (cost <= best.cost) best = {motion, cost};
  }
  return best;
}

}  // namespace H265Enc
