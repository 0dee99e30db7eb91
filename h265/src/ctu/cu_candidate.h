// One way to code a CU, with everything that it takes to go on from there if it wins.
#pragma once

#include <algorithm>
#include <array>

#include "h265/src/ctu/ctu_site.h"
#include "h265/src/ctu/rd_cost.h"
#include "h265/src/entropy/cabac_contexts.h"

namespace H265Enc {

// The shape of a transform tree: the TU depth of each unit, by its index in the CTU.
class TuDepthMap {
 public:
  void Set(const QuadBlock& block, int tuDepth) {
    std::fill_n(&depths_[block.absPartIdx], block.numParts, static_cast<uint8_t>(tuDepth));
  }
  void CopyFrom(const TuDepthMap& other, const QuadBlock& block) {
    std::copy_n(&other.depths_[block.absPartIdx], block.numParts, &depths_[block.absPartIdx]);
  }
  uint8_t operator[](int absPartIdx) const { return depths_[absPartIdx]; }

 private:
  std::array<uint8_t, kMaxPartsInCtu> depths_;
};

struct CuCandidate {
  bool IsIntra() const { return pus[0].IsIntra(); }
  bool IsSkip() const { return pus[0].skip; }

  // Writes the CU's coding data into the CTU, without coded-block flags.
  void WriteRecords(const CtuSite& site, const QuadBlock& cu) const;

  double cost = kNoCandidate;
  bool hasResidual = false;  // of an inter CU, in the planes that the decision codes
  PuRecords pus;
  TuDepthMap tuDepths;
  CabacContexts contexts;  // after the CU's bits
  // Both start at the CU's corner. An intra CU has no prediction here, an inter CU without residual no reconstruction.
  CuSamples prediction;
  CuSamples reconstruction;
};

// The best candidate so far, and room for the next trial. A winner changes places with the best, so nothing is copied.
class CandidatePair {
 public:
  CuCandidate& Best() { return candidates_[best_]; }
  CuCandidate& Trial() { return candidates_[!best_]; }
  void KeepTrial() { best_ = !best_; }

 private:
  std::array<CuCandidate, 2> candidates_;
  bool best_ = false;
};

}  // namespace H265Enc
