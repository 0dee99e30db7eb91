// The SAO decision of one CTU. Offsets and distortions come from one pass of statistics; nothing is filtered on trial.
// Only luma is offset, and a merge is never chosen.
#pragma once

#include <cstdint>
#include <span>

#include "h265/src/entropy/cabac_contexts.h"
#include "h265/src/filter/sao_params.h"

namespace H265Enc {

// New parameters of one `SaoType`. `lambda` is the squared error that one bit is worth.
SaoCompParams SaoFindOffsets(int typeIdx, const SaoTypeStats& stats, double lambda);

// By how much new parameters change the sum of squared errors.
int64_t SaoDistortionDelta(const SaoCompParams& params, const SaoTypeStats& stats);

class SaoEstimator {
 public:
  // Bins are priced from `contexts`, which must outlive the estimator.
  SaoEstimator(double lambda, const CabacContexts& contexts) : lambda_(lambda), contexts_(contexts) {}

  // Luma by its statistics; chroma is off.
  void DecideCtuParams(std::span<const SaoTypeStats> stats, SaoCtuParams& decision) const;

  // The cheapest of off and the types in `stats`; of equals, the first.
  SaoCompParams EvaluateTypes(std::span<const SaoTypeStats> stats) const;

 private:
  int GetBitCount(const SaoCompParams& params) const;

  const double lambda_;
  const CabacContexts& contexts_;
};

// Decides a CTU directly after `DeblockCtu`, from the substream's `contexts` at the CTU's start. The samples that it
// reads change next when the CTU to the right or one below is deblocked, and those wait for this CTU in raster and in
// wavefront order alike.
void EstimateSao(const FilterSite& site, const CabacContexts& contexts, SaoCtuParams& decision);

}  // namespace H265Enc
