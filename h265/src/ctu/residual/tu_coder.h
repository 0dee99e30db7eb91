// Codes one transform unit: residual, transform, quantisation and reconstruction, and on request its cost. The trials
// of the decisions and the final pass all go through here.
#pragma once

#include <array>

#include "h265/src/ctu/ctu_site.h"
#include "h265/src/ctu/rd_cost.h"
#include "h265/src/ctu/residual/quant_step.h"
#include "h265/src/ctu/transform_tree_rules.h"
#include "h265/src/entropy/rate_estimator.h"

namespace H265Enc {

// One plane of a TU. `prediction` and `reconstruction` may be the same block.
struct TuJob {
  const QuadBlock& node;  // its luma area
  int intraMode;          // or kNoIntraMode
  ConstBlockView prediction;
  BlockView reconstruction;
};

class TuCoder {
 public:
  TuCoder(const CtuSite& site, H265RateEstimator& rateEst) : site_(site), rateEst_(rateEst) {}

  // Takes up the QP of the site's CTU.
  void StartCtu();

  // These write the levels and the reconstruction.
  TuLevels EncodeLumaTu(const TuJob& job, int16_t* levels);
  std::array<TuLevels, 2> EncodeChromaTu(const TuJob& job, int16_t* levelsU, int16_t* levelsV);

  // These write the reconstruction and advance the estimator's contexts. The chroma cost has no bits for flags, and no
  // error unless the option `chromaRd` is on.
  RdResult TryLumaTu(const TuJob& job, const TuSizeRange& range, double budget);
  RdResult TryChromaTu(const TuJob& job);

 private:
  // The residual in `coefs` becomes the levels of `tu`, and those become its decoded coefficients.
  void TransformAndQuantize(int16_t* coefs, TuLevels& tu, bool useDst) const;
  void Quant(const int16_t* coefs, TuLevels& tu) const;
  void Dequant(const TuLevels& tu, int16_t* coefs) const;
  void CountLumaTuBits(const TuJob& job, const TuSizeRange& range, const TuLevels& tu);

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  std::array<QuantStep, 2> steps_;  // luma, chroma
  alignas(64) int16_t coefs_[kMaxTuArea];
  alignas(64) int16_t trialLevels_[kMaxTuArea];
};

}  // namespace H265Enc
