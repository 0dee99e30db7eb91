// Two guesses at how deep a CTU's coding tree is worth searching, from what was found nearby and in earlier pictures.
#pragma once

#include "h265/src/ctu/ctu_site.h"

namespace H265Enc {

// The smallest CU depth worth trying, by the depths of the collocated CTUs in the first reference of each list.
int CollocatedDepthFloor(const CtuSite& site);

// Adds the cost of a CU to the running mean of its depth.
void RecordCuCost(CtuSplitStats& stats, int depth, double cost);

// The mean cost of the CUs of a depth in this CTU and, with less weight, in its finished neighbours; 0 without any.
double NearbyMeanCuCost(const CtuSite& site, int depth);

}  // namespace H265Enc
