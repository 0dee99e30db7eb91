// slice_segment_header() (H.265 7.3.6.1).
#pragma once

#include <cstdint>
#include <span>

#include "h265/src/entropy/bitstream.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// Writes the header of an independent slice segment, up to its byte alignment. `entryPoints` are the escaped sizes of
// all its substreams but the last.
void PutSliceHeader(H265Bitstream& writer, const H265SPS& sps, const H265PPS& pps, int ctuCount, const H265Slice& slice,
                    std::span<const uint32_t> entryPoints);

}  // namespace H265Enc
