// The choice of a frame's reference picture set, and the marking and the lists that follow from it
// (H.265 8.3.2, 8.3.4).
#pragma once

#include "h265/src/params/encoder_params.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/frame_list.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// Takes the set that `slice` names in the SPS when the DPB holds all its pictures, and otherwise builds one from what
// the DPB holds. References outside the set lose their marks. Then builds the frame's lists and lowers the slice's
// reference counts to their sizes; a slice that is left without a reference becomes an I slice.
void ChooseReferences(const H265EncoderParams& params, const H265SPS& sps, H265FrameList& dpb, H265Frame& frame,
                      H265Slice& slice);

}  // namespace H265Enc
