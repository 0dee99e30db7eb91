// The neighbouring samples from which a block is intra predicted, with those that a decoder lacks substituted (H.265
// clause 8.4.4.2.2).
#pragma once

#include "h265/kernels/intra/intra.h"
#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// `block` is the luma area, also for chroma.
void FillIntraRefLuma(const CtuSite& site, const QuadBlock& block, IntraRefSamples& refs);
void FillIntraRefChroma(const CtuSite& site, const QuadBlock& block, IntraRefSamplesUV& refs);

// The smoothing of clause 8.4.4.2.3, in place: strong for flat 32x32 neighbourhoods where the SPS allows it.
void SmoothIntraRefs(const H265SPS& sps, int size, IntraRefSamples& refs);

}  // namespace H265Enc
