// What a Reset takes over from the settings in force where the host leaves a field unset.
#pragma once

#include "zvx/hevc_options.h"
#include "zvx/video_config.h"

namespace H265Enc {

void Inherit(zvxVideoConfig& config, const zvxVideoConfig& current);
void Inherit(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& current);

}  // namespace H265Enc
