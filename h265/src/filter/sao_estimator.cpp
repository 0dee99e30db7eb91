/*
 * Chooses a CTU's luma SAO parameters by rate-distortion cost. EstimateSao has a kernel collect
 * the statistics of each type, then SaoEstimator finds the best offsets per type and compares the
 * types with each other and with off. Offsets are picked with a simple bin count, whole candidates
 * are then priced by running the real syntax through a rate estimator. Distortions are changes
 * against the unfiltered samples, so off counts as 0.
 */
#include "h265/src/filter/sao_estimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "h265/kernels/kernel_table.h"
#include "h265/src/entropy/rate_estimator.h"
#include "h265/src/filter/sao_syntax.h"

namespace H265Enc {
namespace {

// Adding o to n samples whose errors sum to d changes the squared error by n*o*o - 2*d*o. With n =
// 10, d = 25 and o = 2 that is (20 - 50) * 2 = -60, a gain.
int64_t EntryDistortionDelta(const SaoTypeStats& stats, int entry, int offset) {
  return (stats.count[entry] * offset - 2 * stats.diff[entry]) * offset;
}

// The offset that would remove the entry's mean error.
int MeanOffset(const SaoTypeStats& stats, int entry) {
  if (stats.count[entry] == 0) return 0;
  const double mean = static_cast<double>(stats.diff[entry]) / static_cast<double>(stats.count[entry]);
  // Halves round up: 2.5 becomes 3 and -2.5 becomes -2.
  return std::clamp(static_cast<int>(std::floor(mean + 0.5)), -kSaoMaxOffset, kSaoMaxOffset);
}

struct PricedOffset {
  int offset;
  double cost;
};

// Tries the offsets from `start` towards 0. The offset 0 costs one bin and wins ties.
PricedOffset SearchOffset(const SaoTypeStats& stats, int entry, int start, int signBits, double lambda) {
  PricedOffset best{0, lambda};
  for (int offset = start; offset != 0; offset += offset > 0 ? -1 : 1) {
    // Truncated unary: an offset of 3 takes 4 bins, but 7 takes only 7, as the maximum needs no
    // terminator. With 10 samples, an error sum of 25, lambda 10 and no sign, the offsets 3, 2 and
    // 1 cost -20, -30 and -20, so 2 wins although the mean rounds to 3.
    const int bits = std::min(std::abs(offset) + 1, kSaoMaxOffset) + signBits;
    const double cost = static_cast<double>(EntryDistortionDelta(stats, entry, offset)) + bits * lambda;
    if (cost < best.cost) best = {offset, cost};
  }
  return best;
}

// Edge offsets can only smooth: they raise valleys and lower peaks.
void FindEdgeOffsets(const SaoTypeStats& stats, double lambda, SaoCompParams& params) {
  for (const int entry : params.UsedEntries()) {
    const int mean = MeanOffset(stats, entry);
    // The syntax carries no sign for edge offsets. A mean of the wrong sign starts the search at
    // 0, which ends it at once.
    const int start = entry < kSaoFlatEdgeIndex ? std::max(mean, 0) : std::min(mean, 0);
    params.offset[entry] = SearchOffset(stats, entry, start, /*signBits=*/0, lambda).offset;
  }
}

// The four bands do not wrap.
void FindBandOffsets(const SaoTypeStats& stats, double lambda, SaoCompParams& params) {
  std::array<PricedOffset, kSaoBandCount> bands;
  for (int band = 0; band < kSaoBandCount; ++band) {
    bands[band] = SearchOffset(stats, band, MeanOffset(stats, band), /*signBits=*/1, lambda);
  }

  double bestCost = std::numeric_limits<double>::max();
  // Each band's best offset does not depend on the position, so a position costs the sum of its
  // four bands. Of equal sums the lowest position stays.
  for (int position = 0; position + kSaoCodedOffsets <= kSaoBandCount; ++position) {
    double cost = 0;
    for (int i = 0; i < kSaoCodedOffsets; ++i) cost += bands[position + i].cost;
    if (cost < bestCost) {
      bestCost = cost;
      params.bandPosition = position;
    }
  }
  // UsedEntries reads `bandPosition`, so the position must be settled by now.
  for (const int band : params.UsedEntries()) params.offset[band] = bands[band].offset;
}

SaoStatsCtu LumaOf(const FilterSite& site) {
  const auto firstSample = [&](const H265Frame& frame) { return &frame.Luma().Sample(site.X(), site.Y()); };
  const auto usable = [&](int neighbour, SaoNeighbour bit) {
    return site.MayFilterAcross(site.Address(), neighbour) ? bit : 0;
  };
  return {
      .compIdx = kLuma,
      .rec = firstSample(site.reconstruction),
      .recPitch = site.reconstruction.Luma().pitch,
      .org = firstSample(site.source),
      .orgPitch = site.source.Luma().pitch,
      .width = site.Width(),
      .height = site.Height(),
      .orgStepLog2 = 0,
      .availMask = static_cast<uint8_t>(usable(site.LeftAddress(), kSaoLeft) | usable(site.AboveAddress(), kSaoAbove))};
}

}  // namespace

SaoCompParams SaoFindOffsets(int typeIdx, const SaoTypeStats& stats, double lambda) {
  // The type is set before the search because both finders ask UsedEntries which entries it
  // covers.
  SaoCompParams params{.mode = SaoMode::kNew, .typeIdx = typeIdx, .bandPosition = 0};
  (typeIdx == kSaoBand ? FindBandOffsets : FindEdgeOffsets)(stats, lambda, params);
  return params;
}

int64_t SaoDistortionDelta(const SaoCompParams& params, const SaoTypeStats& stats) {
  int64_t delta = 0;
  for (const int entry : params.UsedEntries()) delta += EntryDistortionDelta(stats, entry, params.offset[entry]);
  return delta;
}

void SaoEstimator::DecideCtuParams(std::span<const SaoTypeStats> stats, SaoCtuParams& decision) const {
  decision.Reset();
  decision.Component(kLuma) = EvaluateTypes(stats);
}

// The merge flags are left out: they are 0 for every candidate, and have a context of their own.
SaoCompParams SaoEstimator::EvaluateTypes(std::span<const SaoTypeStats> stats) const {
  // Starts as off, which costs only its type bin; a candidate must be strictly cheaper to replace
  // it.
  SaoCompParams best;
  double bestCost = GetBitCount(best) * lambda_;
  for (int typeIdx = 0; typeIdx < std::ssize(stats); ++typeIdx) {
    const SaoCompParams candidate = SaoFindOffsets(typeIdx, stats[typeIdx], lambda_);
    const double cost =
        static_cast<double>(SaoDistortionDelta(candidate, stats[typeIdx])) + GetBitCount(candidate) * lambda_;
    if (cost < bestCost) {
      bestCost = cost;
      best = candidate;
    }
  }
  return best;
}

// Whole bits, rounded down.
int SaoEstimator::GetBitCount(const SaoCompParams& params) const {
  H265RateEstimator counter;
  // The type bin is the only one of a component that uses a context, so no other is copied.
  // Counting on a copy leaves the substream's contexts untouched.
  counter.contexts[kCtxSaoType] = contexts_[kCtxSaoType];
  CodeSaoComponent(counter, kLuma, params);
  return counter.TakeBits() / kOneBit;
}

void EstimateSao(const FilterSite& site, const CabacContexts& contexts, SaoCtuParams& decision) {
  // The edge types are numbered before the band type, so `kSaoBand` is also their count.
  const int numTypes = site.params.saoTypes == SaoTypes::kEdgeAndBand ? kSaoTypeCount : kSaoBand;
  std::array<SaoTypeStats, kSaoTypeCount> stats;
  Kernels().SaoStatsCtu8u(LumaOf(site), numTypes, stats.data());

  // The slice's lambda is per fraction of a bit, while the estimator counts whole bits.
  const SaoEstimator estimator(kOneBit * site.slice.rd.lambda, contexts);
  estimator.DecideCtuParams(std::span(stats).first(numTypes), decision);
}

}  // namespace H265Enc
