// The short-term reference picture sets that the SPS lists for a GOP structure.
#pragma once

#include <vector>

#include "h265/src/params/parameter_sets.h"

namespace H265Enc {

// In the order that `H265SPS::short_term_ref_pic_sets` describes. Every picture of a set is used by the current one.
std::vector<H265ShortTermRps> InitRpsSets(const H265EncoderParams& params);

}  // namespace H265Enc
