// The prediction of a quantisation group's QP (H.265 clause 8.6.1), for streams with cu_qp_delta.
#pragma once

#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// qPY_PRED of the quantisation group that holds the unit.
int GetQpPredictor(const CtuSite& site, int absPartIdx);

// A decoder gives the predicted QP to the CUs that come before a group's first residual. This does the same to a
// finished CTU that is one group, so that deblocking and later predictions see what a decoder sees.
void UpdateUncodedCuQp(const CtuSite& site);

}  // namespace H265Enc
