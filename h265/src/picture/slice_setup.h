// How a picture is cut into slices, and the values that the slices of one frame share.
#pragma once

#include <vector>

#include "h265/src/params/encoder_params.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/frame_list.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// The first CTU address of each slice, and then the CTU count.
std::vector<int> SliceBoundaries(const H265EncoderParams& params);

// The frame's slice, but for its addresses and its QP. Applies the reference picture set to `dpb` and builds the
// frame's reference lists.
H265Slice SetSlice(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps, H265FrameList& dpb,
                   H265Frame& frame);

// Sets the QP and the multipliers that follow from it: all that changes when a frame is coded again.
void SetSliceQp(const H265EncoderParams& params, const FramePosition& frame, int qp, H265Slice& slice);

}  // namespace H265Enc
