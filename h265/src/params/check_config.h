// The check of the host's video configuration, field by field.
#pragma once

#include "h265/src/params/findings.h"
#include "zvx/video_config.h"

namespace H265Enc {

// Zeroes the fields of `config` that the encoder refuses and corrects those it can. `log2CtuSize` is the host's
// option, or 0; the level depends on it.
void CheckConfig(zvxVideoConfig& config, int log2CtuSize, Findings& findings);

// Refuses more slices than there are CTUs of that size.
void CheckSliceCount(zvxCodecConfig& codec, int log2CtuSize, Findings& findings);

}  // namespace H265Enc
