/*
 * Turns one slice's settings into header bits in the order a decoder parses them. PutSliceHeader
 * writes the general fields and leaves the reference, inter, QP, filter and entry point fields to
 * helpers that append to the same writer. Many fields exist only under an SPS or PPS flag, so both
 * sets must match those the stream carries, or the decoder loses its place.
 */
#include "h265/src/entropy/slice_header_syntax.h"

#include <algorithm>

#include "h265/src/entropy/parameter_set_syntax.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

// An index into the SPS sets takes just enough bits for their number: 5 sets need 3 bits, a single
// set none. A set of the slice's own is coded as if it followed the last SPS set, hence `setCount`
// as its index.
void PutReferencePictureSet(H265Bitstream& writer, const H265SPS& sps, const H265Slice& slice) {
  const auto setCount = static_cast<int>(sps.short_term_ref_pic_sets.size());
  const bool fromSps = slice.spsRpsIndex != H265Slice::kOwnRps;
  writer.PutBit(fromSps);
  if (fromSps) {
    writer.PutBits(slice.spsRpsIndex, CeilLog2(setCount));
  } else {
    PutShortTermRps(writer, slice.rps, setCount);
  }
}

void PutInterFields(H265Bitstream& writer, const H265PPS& pps, const H265Slice& slice) {
  const bool isB = slice.type == SliceType::kB;
  writer.PutBit(true);  // num_ref_idx_active_override_flag
  writer.PutUe(slice.numRefIdx[0] - 1);
  if (isB) {
    writer.PutUe(slice.numRefIdx[1] - 1);
    writer.PutBit(slice.mvdL1Zero);
  }
  if (pps.cabac_init_present_flag) writer.PutBit(false);  // cabac_init_flag
  if (slice.temporalMvp) {
    if (isB) writer.PutBit(slice.collocatedFromL0);
    // List 1 only for a B slice that takes its collocated picture from there. Where the list has
    // one entry the index is left out, and decoders infer 0.
    const int collocatedList = isB && !slice.collocatedFromL0;
    if (slice.numRefIdx[collocatedList] > 1) writer.PutUe(slice.collocatedRefIdx);
  }
  writer.PutUe(0);  // five_minus_max_num_merge_cand
}

// A slice never departs from the PPS in its chroma QP offsets or its deblocking.
void PutQpAndFilterFields(H265Bitstream& writer, const H265PPS& pps, const H265Slice& slice) {
  writer.PutSe(slice.qp - pps.init_qp);
  if (pps.pps_slice_chroma_qp_offsets_present_flag) {
    writer.PutSe(0);  // slice_cb_qp_offset
    writer.PutSe(0);  // slice_cr_qp_offset
  }
  if (pps.deblocking_filter_override_enabled_flag) writer.PutBit(false);  // deblocking_filter_override_flag
  const bool filtered = slice.saoLuma || slice.saoChroma || !slice.deblockingDisabled;
  if (pps.pps_loop_filter_across_slices_enabled_flag && filtered) writer.PutBit(slice.loopFilterAcrossSlices);
}

void PutEntryPoints(H265Bitstream& writer, std::span<const uint32_t> entryPoints) {
  writer.PutUe(static_cast<uint32_t>(entryPoints.size()));
  if (entryPoints.empty()) return;
  // Sizes are coded minus 1, so a largest size of 256 needs 8 bits and 257 needs 9. A largest size
  // of 1 would need none, but the length is itself coded minus 1 and cannot be 0.
  const int length = std::max(1, CeilLog2(std::ranges::max(entryPoints)));
  writer.PutUe(length - 1);
  for (const uint32_t size : entryPoints) writer.PutBits(size - 1, length);
}

}  // namespace

void PutSliceHeader(H265Bitstream& writer, const H265SPS& sps, const H265PPS& pps, int ctuCount, const H265Slice& slice,
                    std::span<const uint32_t> entryPoints) {
  writer.PutBit(slice.firstCtuAddr == 0);
  // no_output_of_prior_pics_flag: a 1 would make decoders drop the pictures that still wait for output.
  if (slice.idr) writer.PutBit(false);
  writer.PutUe(pps.pps_pic_parameter_set_id);
  if (slice.firstCtuAddr != 0) {
    if (pps.dependent_slice_segments_enabled_flag) writer.PutBit(false);  // dependent_slice_segment_flag
    writer.PutBits(slice.firstCtuAddr, CeilLog2(ctuCount));
  }
  writer.PutBits(0, pps.num_extra_slice_header_bits);
  writer.PutUe(static_cast<uint32_t>(slice.type));
  if (pps.output_flag_present_flag) writer.PutBit(true);  // pic_output_flag
  if (!slice.idr) {
    writer.PutBits(slice.pocLsb, sps.log2_max_pic_order_cnt_lsb);
    PutReferencePictureSet(writer, sps, slice);
    // PutInterFields tests `slice.temporalMvp` alone, so it must be false wherever this flag is
    // not written.
    if (sps.sps_temporal_mvp_enabled_flag) writer.PutBit(slice.temporalMvp);
  }
  if (sps.sample_adaptive_offset_enabled_flag) {
    writer.PutBit(slice.saoLuma);
    writer.PutBit(slice.saoChroma);
  }
  if (slice.type != SliceType::kI) PutInterFields(writer, pps, slice);
  PutQpAndFilterFields(writer, pps, slice);
  if (pps.tiles_enabled_flag || pps.entropy_coding_sync_enabled_flag) PutEntryPoints(writer, entryPoints);
  writer.PutTrailingBits();
}

}  // namespace H265Enc
