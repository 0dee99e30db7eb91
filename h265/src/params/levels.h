// The choice of level and tier (H.265 Annex A).
#pragma once

#include <cstdint>

#include "zvx/video_config.h"

namespace H265Enc {

// The lowest level, from the one that `codec` asks for, that holds its picture, slices, rates and buffer, in the form
// of `zvxCodecConfig::level`. Under rate control the buffer is the one that rate control keeps: the one given, or two
// frames of the target where that is more or none is given; under a variable rate the rate is the maximum rate. 0 when
// no level holds the stream or the level asked for does not exist. `log2CtuSize` may be 0, for unset.
uint16_t SelectLevelTier(const zvxCodecConfig& codec, int log2CtuSize);

// The largest buffer, in KB, that a stream of `level` (with its tier bit) may be coded for, the tenth that NAL units
// may add included. 0 for a level that does not exist.
uint64_t LargestBufferKB(uint16_t level);

}  // namespace H265Enc
