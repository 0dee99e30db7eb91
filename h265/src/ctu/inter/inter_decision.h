// Decides how a CU would be inter coded: as a skipped or merged CU, or with searched motion in one of the part modes.
#pragma once

#include "h265/src/ctu/inter/inter_residual.h"
#include "h265/src/ctu/inter/motion_search.h"

namespace H265Enc {

class InterDecision {
 public:
  InterDecision(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder, const MotionCompensator& compensator)
      : site_(site),
        rateEst_(rateEst),
        compensator_(compensator),
        search_(site, compensator),
        residual_(site, rateEst, tuCoder) {}

  void StartCtu() { search_.StartCtu(); }

  // The best inter candidate from the `entry` contexts. It stays valid until the next call for a CU of this depth. The
  // CU's records are overwritten.
  const CuCandidate& DecideInterCu(const QuadBlock& cu, const CabacContexts& entry);

 private:
  // The CU under decision.
  struct Cu {
    const QuadBlock& block;
    const CabacContexts& entry;
    CandidatePair& candidates;
  };

  // Returns whether the merged CU came out without residual in the early skip test, which ends the decision.
  bool TryMerge(const Cu& cu, const PuCandidates& whole);
  // Luma, and chroma with the option `chromaRd`.
  void PredictInterCu(const QuadBlock& cu, CuCandidate& candidate);
  // What the merged CU costs when skipped, its header bits included.
  double SkipCost(const QuadBlock& cu, CuCandidate& candidate, double headerCost) const;

  // Calls `evaluate` with the records of each searched part mode in turn, until it answers false.
  template <typename Evaluate>
  void ForEachPartMode(const QuadBlock& cu, PuCandidates& whole, Evaluate evaluate);
  bool Allows(const QuadBlock& cu, PartMode partMode) const;
  PuRecords SearchPartMode(const QuadBlock& cu, PartMode partMode);
  CuPartData SearchPu(const QuadBlock& cu, PuCandidates& candidates, InterDirection previous);

  void ChoosePartModeByRd(const Cu& cu, PuCandidates& whole);
  void ChoosePartModeBySatd(const Cu& cu, PuCandidates& whole);
  // Returns whether these PUs became the best candidate.
  bool EvalInterCuRd(const Cu& cu, const PuRecords& pus);

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  const MotionCompensator& compensator_;
  MotionSearch search_;
  InterResidual residual_;
  std::array<CandidatePair, kCuDepthCount> candidates_;
};

}  // namespace H265Enc
