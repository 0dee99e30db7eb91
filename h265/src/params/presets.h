// What a target usage stands for. 1 searches the most and 7 the least; 0, for unset, has the options of 4.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/params/option_table.h"

namespace H265Enc {

// By target usage.
extern const std::array<zvxExtHevcEncOptions, kMaxTargetUsage + 1> kTargetUsagePresets;

uint16_t DefaultGopRefDistance(int targetUsage);
uint16_t DefaultRefFrameCount(int targetUsage);

}  // namespace H265Enc
