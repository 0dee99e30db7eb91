// The motion search of a whole frame: an exhaustive search at a quarter of the size finds far motion, each macroblock
// follows that up along with its neighbours' vectors, and its parts start from the macroblock's vector.
#pragma once

#include <functional>

#include "gpu/runtime/block_search.h"

namespace H265Enc::StandIn {

// Takes the result for the block in that column and row of its size's grid.
using MatchWriter = std::function<void(int size, int column, int row, const Match& match)>;

// Searches the sizes from `kGpu16x16` to `smallest`.
void SearchMacroblocks(const FramePair& frames, GpuExtent macroblocks, GpuBlockSize smallest, const MatchWriter& write);

}  // namespace H265Enc::StandIn
