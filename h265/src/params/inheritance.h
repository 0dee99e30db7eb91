// What a Reset takes over from the settings in force where the host leaves a field unset.
#pragma once

#include "h265/src/params/check_config.h"
#include "zvx/hevc_options.h"
#include "zvx/video_config.h"

namespace H265Enc {

// Answers the rates that the host asks for: those that it set, in its record's multiplier, and the others as they are
// in force. The record holds them in the multiplier that Init would choose, whose steps may move them.
Rates Inherit(zvxVideoConfig& config, const zvxVideoConfig& current);
void Inherit(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& current);

}  // namespace H265Enc
