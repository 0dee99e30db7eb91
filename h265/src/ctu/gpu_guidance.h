// How the results of the GPU pre-analysis steer the CTU coder: whether intra is tried, which intra modes are measured,
// and which vector a PU takes. The picture must have such results.
#pragma once

#include <cstdint>

#include "h265/src/ctu/inter/vector_search.h"

namespace H265Enc {

// Whether the intra estimate of a CU in a P or B slice stays below `intraPrescreenRatio` 256ths of the inter estimate.
bool PassesIntraPrescreen(const CtuSite& site, const QuadBlock& cu);

// The angular modes with the largest shares in the PU's gradient histogram, as a set of bits.
uint64_t GpuIntraCandidates(const CtuSite& site, const QuadBlock& pu);

// Whether the GPU has searched blocks of this size: none has a side of 64, and none is asymmetric.
bool HasGpuVectors(const PuRect& rect);

// The GPU's vector into a reference, priced against the predictors. A large PU may move it by a quarter sample.
VectorCost GpuSeededVector(const CtuSite& site, const PuRect& rect, int list, int refIdx, const MotionRates& rates,
                           const AmvpCandList& predictors);

}  // namespace H265Enc
