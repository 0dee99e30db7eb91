// The syntax of the parameter sets (H.265 7.3.2). Each writer puts a whole RBSP, with its trailing bits.
#pragma once

#include "h265/src/entropy/bitstream.h"
#include "h265/src/params/parameter_sets.h"

namespace H265Enc {

void PutVPS(H265Bitstream& writer, const H265VPS& vps);
void PutSPS(H265Bitstream& writer, const H265SPS& sps);
void PutPPS(H265Bitstream& writer, const H265PPS& pps);

// st_ref_pic_set(index). A slice's own set has the index behind those of the SPS.
void PutShortTermRps(H265Bitstream& writer, const H265ShortTermRps& rps, int index);

}  // namespace H265Enc
