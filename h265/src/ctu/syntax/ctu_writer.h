// Writes a finished CTU from its coding data and levels.
#pragma once

#include "h265/src/ctu/ctu_levels.h"
#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// coding_quadtree() of H.265 clause 7.3.8.4, into an `H265Bitstream` or an `H265RateEstimator`.
template <typename Sink>
void CodeCodingQuadtree(Sink& writer, const CtuSite& site, CtuLevels& levels);

}  // namespace H265Enc
