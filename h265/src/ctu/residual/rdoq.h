// Rate-distortion-optimised quantisation: each level, the last position and on request each group are chosen by squared
// error plus lambda times the bits that they would cost from the present context states.
#pragma once

#include <cstdint>

#include "h265/src/ctu/residual/quant_step.h"
#include "h265/src/entropy/cabac_contexts.h"
#include "h265/src/entropy/coef_scan.h"

namespace H265Enc {

struct RdoqSettings {
  double lambda;  // squared error per 1/256 bit
  bool decideGroups;
  bool signHiding;
};

// Fills the levels and the coded groups of `tu`. Chroma blocks are priced on the luma contexts too.
void RdoQuantize(const int16_t* coefs, TuLevels& tu, const QuantStep& step, const CabacContexts& contexts,
                 const RdoqSettings& settings);

}  // namespace H265Enc
