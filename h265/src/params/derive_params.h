// From the host's settings to the encoder's parameter record.
#pragma once

#include "h265/src/params/encoder_params.h"
#include "zvx/hevc_options.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

namespace H265Enc {

// Fills all of `params`, the split thresholds included, from settings that `SettleSettings` has completed.
// ZVX_E_INVALID_CONFIG when the block sizes do not agree with each other or there are more slices than CTUs.
zvxStatusCode DeriveParams(const zvxVideoConfig& config, const zvxExtHevcEncOptions& options,
                           H265EncoderParams& params);

}  // namespace H265Enc
