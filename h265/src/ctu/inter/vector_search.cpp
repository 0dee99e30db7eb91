/*
 * Finds a cheap vector into one picture by keeping a single best candidate and offering it rivals.
 * Run picks a whole-sample start from the two predictors, improves it by a pattern or a full
 * search, then refines it in half and quarter samples. Each stage centres on the best vector the
 * stage before left, so their order matters. Costs compare only under one metric, so a change of
 * metric must measure the best again. A rival has to be strictly cheaper, so ties keep the earlier
 * vector.
 */
#include "h265/src/ctu/inter/vector_search.h"

#include <algorithm>
#include <span>

namespace H265Enc {
namespace {

// Steps, in quarter samples.
constexpr int kHalfSample = 2;
constexpr int kQuarterSample = 1;

// Of `IntegerSearchMode::kFull`, in whole samples.
constexpr int kFullSearchRange = 64;

constexpr int kSquarePoints = 8;

// Halves go down.
int NearestWholeSample(int component) { return std::min(component + 1, int{INT16_MAX}) & -kWholeSample; }

}  // namespace

VectorCost VectorSearch::Run(const PuRect& rect) {
  metric_ = IntegerMetric(params_);
  Start();
  if (params_.integerSearchMode == IntegerSearchMode::kPattern) MotionSearchIntPel(rect);
  if (params_.integerSearchMode == IntegerSearchMode::kFull) FullSearch();
  if (params_.subPelSearchMode != SubPelSearchMode::kNone) MotionSearchSubPel();
  return best_;
}

[[gnu::always_inline]] inline bool VectorSearch::Offer(MotionVector mv, int distortion) {
  // The rate can only add to the distortion, so a distortion that already reaches the best cost
  // settles the matter without computing it.
  if (distortion >= best_.cost) return false;
  return Offer(mv, distortion, rates_.OfMvd(mv, predictors_));
}

[[gnu::always_inline]] inline bool VectorSearch::Offer(MotionVector mv, int distortion, int mvdCost) {
  const int cost = distortion + mvdCost;
  if (cost >= best_.cost) return false;
  best_ = {mv, cost, mvdCost};
  return true;
}

[[gnu::always_inline]] inline bool VectorSearch::Try(MotionVector centre, int step, Offset offset) {
  const int x = centre.x + step * offset.x, y = centre.y + step * offset.y;
  // The check works on plain ints, before the coordinates are packed into a vector.
  if (!bounds_.Contains(x, y)) return false;
  const MotionVector mv = MotionVector::Of(x, y);
  // Whole-sample steps start from whole-sample centres, so nothing is interpolated, and measuring
  // first often spares the rate.
  if (step >= kWholeSample) return Offer(mv, meter_.CostUniPredPu({picture_, mv}, metric_));
  // A vector's rate takes about as long as a SAD, and much less than an interpolation.
  const int mvdCost = rates_.OfMvd(mv, predictors_);
  if (mvdCost >= best_.cost) return false;
  return Offer(mv, meter_.CostUniPredPu({picture_, mv}, metric_), mvdCost);
}

// Most SADs of the encoder are taken here, so the usual case does nothing else between them.
[[gnu::always_inline]] inline int VectorSearch::TrySquare(MotionVector centre, int step, int first, int count) {
  int improving = -1;
  // Two opposite corners within the bounds put the whole square within them, so the fast path
  // needs no check for each point.
  if (metric_ != Metric::kSad || !bounds_.Contains(centre.x - step, centre.y - step) ||
      !bounds_.Contains(centre.x + step, centre.y + step)) {
    for (int i = first; i < first + count; ++i) {
      if (Try(centre, step, kSquare[i % kSquarePoints])) improving = i % kSquarePoints;
    }
    return improving;
  }

  const ConstBlockView samples = meter_.Samples({picture_, centre});
  // Steps are in quarter samples: a step of 8 moves the block by 2 samples.
  const int distance = step / kWholeSample;
  int sads[kSquarePoints];
  int lowest = best_.cost;
  for (int i = 0; i < count; ++i) {
    const Offset offset = kSquare[(first + i) % kSquarePoints];
    sads[i] = meter_.Sad(samples.Crop(distance * offset.x, distance * offset.y));
    lowest = std::min(lowest, sads[i]);
  }
  // Rates are worked out only if some SAD alone beats the best cost. The offers then go in the
  // same order as in the slow path, so both choose the same point.
  if (lowest >= best_.cost) return improving;
  for (int i = 0; i < count; ++i) {
    const int point = (first + i) % kSquarePoints;
    const MotionVector mv = MotionVector::Of(centre.x + step * kSquare[point].x, centre.y + step * kSquare[point].y);
    if (Offer(mv, sads[i])) improving = point;
  }
  return improving;
}

void VectorSearch::Start() {
  MotionVector start = bounds_.ClipMv(predictors_[0]);
  int distortion = meter_.CostUniPredPu({picture_, start}, metric_);
  // Predictors that clip to one place are measured once. The choice between them is by distortion
  // alone.
  if (const MotionVector second = bounds_.ClipMv(predictors_[1]); second != start) {
    if (const int other = meter_.CostUniPredPu({picture_, second}, metric_); other < distortion) {
      start = second;
      distortion = other;
    }
  }
  // The integer searches need a whole-sample centre. A start of (7, 2) becomes (8, 0), another
  // place, so its distortion is measured anew.
  const MotionVector whole = MotionVector::Of(NearestWholeSample(start.x), NearestWholeSample(start.y));
  if (whole != start) distortion = meter_.CostUniPredPu({picture_, whole}, metric_);
  const int mvdCost = whole != start ? rates_.OfMvd(whole, predictors_) : rates_.OfZeroMvd();
  best_ = {whole, distortion + mvdCost, mvdCost};
}

// Ever larger squares around the start, then ever smaller ones around the best.
void VectorSearch::MotionSearchIntPel(const PuRect& rect) {
  constexpr int kMinRange = 16;
  const MotionVector start = best_.mv;
  // A 32x16 PU gives 4 * 16 = 64, so the squares reach 1, 2, 4, 8 and 16 samples.
  const int lastStep = kWholeSample * std::max(std::min(rect.width, rect.height), kMinRange);
  int bestStep = kWholeSample;
  for (int step = kWholeSample; step <= lastStep; step *= 2) {
    // Every square is centred on the fixed start, not on the moving best, and the last step that
    // helped is kept.
    if (TrySquare(start, step, 0, kSquarePoints) >= 0) bestStep = step;
  }
  // If the best came from step 32, steps 16, 8 and 4 follow. If only step 4 helped, or none, the
  // loop does not run.
  for (int step = bestStep / 2; step >= kWholeSample; step /= 2) RefineIntPel(step);
}

// Moves the square for as long as that helps. After a move only its new points are tried: five after a move to a
// corner, three after one to a side.
void VectorSearch::RefineIntPel(int step) {
  for (int first = 0, count = kSquarePoints;;) {
    const int improving = TrySquare(best_.mv, step, first, count);
    if (improving < 0) return;
    // Even points are corners. A move to point 2 tries points 0 to 4 next; a move to point 3 tries
    // 2 to 4. The loop ends because each move lowers the cost.
    const int reach = improving % 2 == 0 ? 2 : 1;
    first = (improving - reach + kSquarePoints) % kSquarePoints;
    count = 2 * reach + 1;
  }
}

void VectorSearch::FullSearch() {
  // Copied because Try moves the best while the window of 129 x 129 places must stay put.
  const MotionVector start = best_.mv;
  for (int y = -kFullSearchRange; y <= kFullSearchRange; ++y) {
    for (int x = -kFullSearchRange; x <= kFullSearchRange; ++x) Try(start, kWholeSample, {x, y});
  }
}

void VectorSearch::MotionSearchSubPel() {
  if (metric_ != SubSampleMetric(params_)) {
    metric_ = SubSampleMetric(params_);
    // The vector has not changed, so its rate still holds and only the distortion is replaced.
    best_.cost = meter_.CostUniPredPu({picture_, best_.mv}, metric_) + best_.mvdCost;
  }
  const SubPelSearchMode mode = params_.subPelSearchMode;
  const bool halvesOnly = mode == SubPelSearchMode::kHalfSampleSquare;
  const bool square = halvesOnly || mode == SubPelSearchMode::kSquares;
  // The square runs clockwise from the top left, so its upper points come first and the predictor
  // can reuse their spare row for the lower ones.
  const std::span<const Offset> pattern = square ? std::span<const Offset>(kSquare) : kDiamond;
  const int passes = mode == SubPelSearchMode::kDoubleDiamonds ? 2 : 1;
  for (int step = kHalfSample; step >= (halvesOnly ? kHalfSample : kQuarterSample); --step) {
    for (int pass = 0; pass < passes; ++pass) {
      // Fixed for one pass, so a second diamond is laid around the winner of the first.
      const MotionVector centre = best_.mv;
      for (const Offset offset : pattern) Try(centre, step, offset);
    }
  }
}

}  // namespace H265Enc
