// Intra prediction of one TU, straight into the reconstruction, where the TU coder then adds the residual.
#pragma once

#include "h265/kernels/intra/intra.h"
#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// `refs` are smoothed already where the mode asks for it.
void PredictIntraLuma(const IntraRefSamples& refs, int mode, int size, BlockView to);

// `node` is the TU's luma area. Returns the block that was written.
BlockView PredictIntraTu(const CtuSite& site, const QuadBlock& node, int mode, Plane plane);

}  // namespace H265Enc
