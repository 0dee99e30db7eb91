// The first stage of the luma intra search: many modes of a PU ranked by SATD plus the cost of signalling them.
#pragma once

#include <array>

#include "h265/kernels/intra/intra.h"
#include "h265/src/ctu/ctu_site.h"
#include "h265/src/ctu/transform_tree_rules.h"
#include "h265/src/entropy/cabac_contexts.h"

namespace H265Enc {

struct IntraCandidate {
  double cost;
  int mode;
  int bits;  // of the mode's syntax
};

struct IntraCandidateList {
  // Moves the `keep` cheapest entries to the front, in order, and drops the rest. The earlier entry wins a tie.
  void KeepBest(int keep);

  std::array<IntraCandidate, kIntraModeCount> entries;
  int count = 0;
};

// The first place from `from` on whose cost is the lowest before `end`. `costs` has one more place than `end`, with the
// highest cost, so that the SSE2 form can read the places in pairs. Costs are never negative or NaN. `_px` is the plain
// definition, for the tests.
int FirstCheapest(const double* costs, int from, int end);
int FirstCheapest_px(const double* costs, int from, int end);

class IntraModeRanking {
 public:
  explicit IntraModeRanking(const CtuSite& site) : site_(site) {}

  // The modes that go on to be coded, best first. A PU that is too large for one TU is predicted into the picture.
  IntraCandidateList& DecideIntraLumaMode(const QuadBlock& pu, const TuSizeRange& range, const CabacContexts& contexts);

  // The luma prediction of a TU of the PU that was ranked last: the one kept from the ranking where the TU is the whole
  // PU, or else a new one in the picture.
  ConstBlockView Predict(const QuadBlock& tu, int mode);

 private:
  // The modes of the first round, as a set of bits.
  uint64_t ModesToMeasure() const;
  uint64_t OddNeighboursOfKeptModes() const;
  void PrepareWholePu();
  void PredictModes(uint64_t modes);
  void PredictAngularMode(int mode);
  IntraCandidate Measure(int mode);
  int MeasureWholePu(int mode);
  int MeasureTuByTu(int mode) const;

  uint8_t* KeptPrediction(int mode) { return intraModePredBuffer_ + (mode << (2 * pu_.log2Size)); }
  const IntraRefSamples& RefsFor(int mode) const { return UsesSmoothedRefs(mode, pu_.Size()) ? smoothedRefs_ : refs_; }

  const CtuSite& site_;
  QuadBlock pu_{};
  int forcedSplits_ = 0;  // from the PU down to its largest TUs
  std::array<int, kIntraModeCount> modeBits_;
  IntraCandidateList list_;
  IntraRefSamples refs_;
  IntraRefSamples smoothedRefs_;
  // Modes 2 to 17 are predicted transposed and compared with the transposed source, which gives the same SATD.
  alignas(64) uint8_t transposedSource_[kMaxTuArea];
  alignas(64) uint8_t intraModePredBuffer_[kIntraModeCount * kMaxTuArea];
};

}  // namespace H265Enc
