// The costs below which the mode decision does not try to split a CU or a transform.
#pragma once

#include "h265/src/params/encoder_params.h"
#include "zvx/hevc_options.h"

namespace H265Enc {

// Fills both tables of `params`, whose block sizes are derived, by the options' split models.
void FillSplitThresholds(int targetUsage, const zvxExtHevcEncOptions& options, H265EncoderParams& params);

}  // namespace H265Enc
