// Decides how a CU would be intra coded: one PU or four, their luma modes and trees, and the chroma mode.
#pragma once

#include "h265/src/ctu/cu_candidate.h"
#include "h265/src/ctu/intra/intra_luma_search.h"

namespace H265Enc {

class IntraDecision {
 public:
  IntraDecision(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder)
      : site_(site), rateEst_(rateEst), tuCoder_(tuCoder), lumaSearch_(site, rateEst, tuCoder) {}

  // The intra candidate from the `entry` contexts, or null unless it costs less than `costToBeat`. It stays valid until
  // the next call for a CU of this depth. The CU's area of the picture and its records are overwritten.
  const CuCandidate* DecideIntraCu(const QuadBlock& cu, const CabacContexts& entry, double costToBeat);

  // Whether the candidates have a chroma reconstruction.
  bool CodesChroma() const { return site_.params.chromaRd || SearchesChroma(); }

 private:
  bool SearchesChroma() const { return site_.params.chromaIntraSearch && site_.IsIntraSlice(); }

  void TryPartMode(const QuadBlock& cu, PartMode partMode, const CabacContexts& entry);
  void DecideChroma(const QuadBlock& cu, CuCandidate& candidate);
  double TryChromaTree(const QuadBlock& node, int tuDepth, const TuDepthMap& tuDepths, int mode);

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  TuCoder& tuCoder_;
  IntraLumaSearch lumaSearch_;
  std::array<CandidatePair, kCuDepthCount> candidates_;
};

}  // namespace H265Enc
