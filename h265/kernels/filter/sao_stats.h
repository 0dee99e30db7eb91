// What the forms of the SAO statistics kernel share: which samples each type counts. The forms differ in how they add
// up an edge class over a rectangle.
#pragma once

#include "h265/kernels/filter/filter.h"

namespace H265Enc {

// Columns [left, right) of rows [top, bottom) of a CTU.
struct SaoArea {
  int left;
  int right;
  int top;
  int bottom;
};

using SaoEdgeCounter = void(const SaoStatsCtu& ctu, int typeIdx, SaoArea area, SaoTypeStats& stats);

// The generic counter.
SaoEdgeCounter CountEdgesBySample;

// `SaoStatsKernel` around a counter.
void GatherSaoStats(SaoEdgeCounter* countEdges, const SaoStatsCtu& ctu, int numTypes, SaoTypeStats* stats);

}  // namespace H265Enc
