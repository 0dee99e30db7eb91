// The check of the host's coding options.
#pragma once

#include "h265/src/params/findings.h"
#include "zvx/hevc_options.h"
#include "zvx/video_config.h"

namespace H265Enc {

// Zeroes the options that the encoder refuses and corrects those it can. `codec` has passed `CheckConfig`;
// `slicesAskedFor` is its slice count from before that.
void CheckOptions(zvxExtHevcEncOptions& options, const zvxCodecConfig& codec, int slicesAskedFor, Findings& findings);

}  // namespace H265Enc
