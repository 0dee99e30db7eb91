// What a target usage stands for. 1 searches the most and 7 the least; 0, for unset, has the options of 4.
#pragma once

#include <cstdint>

#include "zvx/hevc_options.h"

namespace H265Enc {

zvxExtHevcEncOptions TargetUsagePreset(int targetUsage);
uint16_t DefaultGopRefDistance(int targetUsage);
uint16_t DefaultRefFrameCount(int targetUsage);

}  // namespace H265Enc
