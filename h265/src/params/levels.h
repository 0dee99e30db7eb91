// The choice of level and tier (H.265 Annex A).
#pragma once

#include <cstdint>

#include "zvx/video_config.h"

namespace H265Enc {

// The lowest level, from the one that `codec` asks for, that holds its picture, slices and rate, in the form of
// `zvxCodecConfig::level`. 0 when none does or the level asked for does not exist. `log2CtuSize` may be 0, for unset.
uint16_t SelectLevelTier(const zvxCodecConfig& codec, int log2CtuSize);

}  // namespace H265Enc
