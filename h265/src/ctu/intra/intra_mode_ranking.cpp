/*
 * Ranks the luma modes of a PU by SATD plus mode bits, without coding any residual. A PU that fits
 * one TU has its modes predicted into a buffer with one slot per mode, and Predict later hands
 * these blocks to the search; a larger PU is predicted TU by TU in the picture. Sets of modes
 * travel as 64-bit masks and are visited in ascending order, which matters because list positions
 * settle ties. DecideIntraLumaMode has to run before Predict, since it sets the PU, the references
 * and the buffer that Predict relies on.
 */
#include "h265/src/ctu/intra/intra_mode_ranking.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>

#include "h265/kernels/distortion_wrappers.h"
#include "h265/src/ctu/gpu_guidance.h"
#include "h265/src/ctu/intra/intra_prediction.h"
#include "h265/src/ctu/intra/intra_references.h"
#include "h265/src/ctu/rd_cost.h"
#include "h265/src/ctu/syntax/cu_syntax.h"
#include "primitives/transpose.h"

namespace H265Enc {
namespace {

constexpr uint64_t ModeBit(int mode) { return uint64_t{1} << mode; }

constexpr uint64_t kNonAngularModes = ModeBit(kIntraPlanar) | ModeBit(kIntraDc);
// Subtracting two powers of two leaves a run of ones: 2^35 - 2^2 sets bits 2 to 34.
constexpr uint64_t kAngularModes = ModeBit(kIntraModeCount) - ModeBit(kIntraFirstAngular);

template <typename Visit>
void ForEachMode(uint64_t modes, Visit visit) {
  // Clearing the lowest set bit each time gives ascending order: 0b1101 visits 0, 2 and 3.
  for (; modes != 0; modes &= modes - 1) visit(std::countr_zero(modes));
}

void Transpose(ConstBlockView from, BlockView to, int size) {
  opxiTranspose_8u_C1R(from.data, from.pitch, to.data, to.pitch, {size, size});
}

}  // namespace

// SSE2 is on every supported processor.
int FirstCheapest(const double* costs, int from, int end) {
  __m128d lowest = _mm_set1_pd(costs[from]);
  // With an odd number of places the last load takes in the extra one at `end`, whose highest cost
  // cannot lower the minimum.
  for (int i = from; i < end; i += 2) lowest = _mm_min_pd(lowest, _mm_loadu_pd(costs + i));
  const __m128d target = _mm_min_pd(lowest, _mm_unpackhi_pd(lowest, lowest));
  const __m128d pairOfTargets = _mm_unpacklo_pd(target, target);
  // Needs no end test, since the minimum came from these places. A mask of 1 or 3 means the first
  // of the pair, 2 the second.
  for (int i = from;; i += 2) {
    const int matches = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(costs + i), pairOfTargets));
    if (matches != 0) return i + std::countr_zero(static_cast<unsigned>(matches));
  }
}

int FirstCheapest_px(const double* costs, int from, int end) {
  return static_cast<int>(std::min_element(costs + from, costs + end) - costs);
}

// A selection sort, whose exchanges settle the ties. Costs are never negative or NaN, so a minimum and the first place
// that equals it give the first of the cheapest.
void IntraCandidateList::KeepBest(int keep) {
  const int end = count;
  count = std::min(keep, count);
  double costs[kIntraModeCount + 1];
  for (int i = 0; i < end; ++i) costs[i] = entries[i].cost;
  costs[end] = kNoCandidate;
  // An exchange can reorder equal costs: 5, 5, 3 becomes 3, 5, 5 with the original first entry now
  // last. A stable sort would therefore keep different modes.
  for (int place = 0; place < count; ++place) {
    const int cheapest = FirstCheapest(costs, place, end);
    std::swap(entries[place], entries[cheapest]);
    std::swap(costs[place], costs[cheapest]);
  }
}

IntraCandidateList& IntraModeRanking::DecideIntraLumaMode(const QuadBlock& pu, const TuSizeRange& range,
                                                          const CabacContexts& contexts) {
  pu_ = pu;
  // A 64x64 PU with TUs of at most 32x32 gives 6 - 5 = 1. Zero means that the PU can be one TU and
  // the prediction buffer is used.
  forcedSplits_ = pu.log2Size - range.GetTuLog2MaxSize();
  modeBits_ = CountIntraLumaModeBits(contexts, GetMostProbableModes(site_, pu));

  const uint64_t modes = ModesToMeasure();
  if (forcedSplits_ == 0) {
    PrepareWholePu();
    PredictModes(modes);
  }
  // Ties are settled by the places that the selection's exchanges leave. So each of the places that it fills starts
  // with the mode of its number, measured or not.
  const int keep = std::min<int>(site_.params.intraCandidatesStage2[pu.log2Size], std::popcount(modes));
  list_.count = 0;
  ForEachMode(modes | (ModeBit(keep) - 1), [&](int mode) {
    // Unmeasured modes only hold their place. As `keep` is no more than the number of measured
    // modes, the cheaper measured ones push them out.
    list_.entries[list_.count++] = modes & ModeBit(mode) ? Measure(mode) : IntraCandidate{kNoCandidate, mode, 0};
  });
  list_.KeepBest(keep);

  if (site_.params.intraCandidateSource == IntraCandidateSource::kEvenModes) {
    ForEachMode(OddNeighboursOfKeptModes(), [&](int mode) {
      if (forcedSplits_ == 0) PredictAngularMode(mode);
      list_.entries[list_.count++] = Measure(mode);
    });
    list_.KeepBest(keep);
  }
  return list_;
}

ConstBlockView IntraModeRanking::Predict(const QuadBlock& tu, int mode) {
  if (tu.log2Size != pu_.log2Size) return PredictIntraTu(site_, tu, mode, Plane::kLuma);
  const ConstBlockView kept{KeptPrediction(mode), tu.Size(), tu.Size(), tu.Size()};
  // The slots of horizontal modes hold transposed blocks, which have to be turned back before a
  // residual is taken against the real source.
  if (!IsHorizontalIntraMode(mode)) return kept;
  const BlockView inPicture = site_.Reconstruction(tu).luma;
  Transpose(kept, inPicture, tu.Size());
  return inPicture;
}

uint64_t IntraModeRanking::ModesToMeasure() const {
  if (site_.params.intraCandidateSource == IntraCandidateSource::kGpu) {
    return kNonAngularModes | GpuIntraCandidates(site_, pu_);
  }
  const int step = site_.params.intraModeStep;
  uint64_t modes = kNonAngularModes;
  for (int mode = kIntraFirstAngular; mode < kIntraModeCount; mode += step) modes |= ModeBit(mode);
  return modes;
}

uint64_t IntraModeRanking::OddNeighboursOfKeptModes() const {
  uint64_t kept = 0;
  for (int i = 0; i < list_.count; ++i) kept |= ModeBit(list_.entries[i].mode);
  // Without this mask DC, mode 1, would bring in mode 2 as a neighbour. The mask below drops what
  // falls off the ends: mode 10 yields 9 and 11, but mode 34 only 33.
  kept &= kAngularModes;
  return (kept << 1 | kept >> 1) & kAngularModes;
}

void IntraModeRanking::PrepareWholePu() {
  const int size = pu_.Size();
  FillIntraRefLuma(site_, pu_, refs_);
  // Planar is smoothed at every size where any angular mode is, so it answers for all of them.
  if (UsesSmoothedRefs(kIntraPlanar, size)) {
    smoothedRefs_ = refs_;
    SmoothIntraRefs(site_.sps, size, smoothedRefs_);
  }
  Transpose(site_.Source(pu_).luma, {transposedSource_, size, size, size}, size);
}

void IntraModeRanking::PredictModes(uint64_t modes) {
  const int size = pu_.Size();
  for (const int mode : {kIntraPlanar, kIntraDc})
    PredictIntraLuma(RefsFor(mode), mode, size, {KeptPrediction(mode), size, size, size});
  switch (site_.params.intraCandidateSource) {
    case IntraCandidateSource::kGpu:
      return ForEachMode(modes & kAngularModes, [&](int mode) { PredictAngularMode(mode); });
    case IntraCandidateSource::kEvenModes:
      // The batch kernels start at the first angular slot. Slots are one block area apart, so for
      // 8x8 mode 10 lies at byte 640.
      return Kernels().IntraAngleEvenModes8u(refs_, smoothedRefs_, KeptPrediction(kIntraFirstAngular), size);
    case IntraCandidateSource::kAllModes:
      return Kernels().IntraAngleAllModes8u(refs_, smoothedRefs_, KeptPrediction(kIntraFirstAngular), size);
  }
}

void IntraModeRanking::PredictAngularMode(int mode) {
  Kernels().IntraAngleNoTranspose8u(mode, RefsFor(mode), KeptPrediction(mode), pu_.Size(), pu_.Size());
}

IntraCandidate IntraModeRanking::Measure(int mode) {
  // Only the whole-PU path reads the buffer, so the mode must have been predicted before this
  // call.
  const int satd = forcedSplits_ == 0 ? MeasureWholePu(mode) : MeasureTuByTu(mode);
  return {satd + site_.RateCost(modeBits_[mode]), mode, modeBits_[mode]};
}

int IntraModeRanking::MeasureWholePu(int mode) {
  const int size = pu_.Size();
  const ConstBlockView source =
      IsHorizontalIntraMode(mode) ? ConstBlockView{transposedSource_, size, size, size} : site_.Source(pu_).luma;
  return SatdBlock(source.data, source.pitch, KeptPrediction(mode), size, size, size);
}

// Later TUs are predicted from the predictions of earlier ones.
int IntraModeRanking::MeasureTuByTu(int mode) const {
  int satd = 0;
  // The predictions stand in for reconstructions that do not exist yet, so the sum is an estimate.
  // One forced split of a 64x64 PU adds up four 32x32 SATDs.
  pu_.ForEachBelow(forcedSplits_, [&](const QuadBlock& tu) {
    const ConstBlockView source = site_.Source(tu).luma, prediction = PredictIntraTu(site_, tu, mode, Plane::kLuma);
    satd += SatdBlock(source.data, source.pitch, prediction.data, prediction.pitch, tu.Size(), tu.Size());
    return true;
  });
  return satd;
}

}  // namespace H265Enc
