// residual_coding() of H.265 clause 7.3.8.11, written to an `H265Bitstream` or counted by an `H265RateEstimator`.
#pragma once

#include "h265/src/entropy/coef_scan.h"
#include "h265/src/params/parameter_sets.h"

namespace H265Enc {

// Does nothing for a block without levels.
template <typename Sink>
void CodeResidual(Sink& sink, const TuLevels& tu, const H265PPS& pps);

}  // namespace H265Enc
