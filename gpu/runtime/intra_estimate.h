// A guess at what a macroblock would cost if it were intra coded.
#pragma once

#include <cstdint>

#include "gpu/runtime/luma_plane.h"

namespace H265Enc::StandIn {

// The lowest SATD of a few predictions from the source samples around the macroblock, saturated.
uint16_t EstimateIntraCost(const LumaPlane& frame, int column, int row);

}  // namespace H265Enc::StandIn
