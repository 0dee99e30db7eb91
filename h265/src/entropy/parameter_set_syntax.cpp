/*
 * Serialises the VPS, SPS and PPS, and the short-term reference picture sets that slices share
 * with the SPS. The fields go out strictly in the order of the standard, because a decoder finds
 * each one only by having parsed those before it; moving a line changes the meaning of everything
 * behind it. Small helpers write the parts that are shared or conditional, and each parameter set
 * closes with its trailing bits. Where a syntax element is defined as a value minus a constant,
 * the subtraction is mostly done here, at the call.
 */
#include "h265/src/entropy/parameter_set_syntax.h"

namespace H265Enc {
namespace {

// The flags from overscan_info_present_flag to bitstream_restriction_flag.
constexpr int kUnusedVuiFlags = 9;

// Both the VPS and the SPS embed this structure. It ends at the general level, which is the whole
// syntax when there is one temporal sub-layer; more of them would need their own presence flags
// behind it.
void PutProfileTierLevel(H265Bitstream& writer, const H265ProfileTierLevel& ptl) {
  writer.PutBits(ptl.general_profile_space, 2);
  writer.PutBit(ptl.general_tier_flag);
  writer.PutBits(ptl.general_profile_idc, 5);
  for (const bool compatible : ptl.general_profile_compatibility_flag) writer.PutBit(compatible);
  writer.PutBit(ptl.general_progressive_source_flag);
  writer.PutBit(ptl.general_interlaced_source_flag);
  writer.PutBit(ptl.general_non_packed_constraint_flag);
  writer.PutBit(ptl.general_frame_only_constraint_flag);
  writer.PutBits(0, 22);  // general_reserved_zero_44bits
  writer.PutBits(0, 22);
  writer.PutBits(ptl.general_level_idc, 8);
}

// One triple is put. That is complete for a single sub-layer whatever the flag says, and for
// several when the flag is 0, as the values then hold for all of them.
void PutOrderingInfo(H265Bitstream& writer, const H265OrderingInfo& info) {
  writer.PutBit(info.sub_layer_ordering_info_present_flag);
  writer.PutUe(info.max_dec_pic_buffering_minus1);
  writer.PutUe(info.max_num_reorder_pics);
  writer.PutUe(info.max_latency_increase_plus1);
}

void PutPictureFormat(H265Bitstream& writer, const H265SPS& sps) {
  writer.PutUe(sps.chroma_format_idc);
  writer.PutUe(sps.pic_width_in_luma_samples);
  writer.PutUe(sps.pic_height_in_luma_samples);
  writer.PutBit(sps.conformance_window_flag);
  // The offsets count chroma sample units, not luma samples: in 4:2:0, cutting 8 luma rows off the
  // bottom takes an offset of 4.
  if (sps.conformance_window_flag) {
    writer.PutUe(sps.conf_win_left_offset);
    writer.PutUe(sps.conf_win_right_offset);
    writer.PutUe(sps.conf_win_top_offset);
    writer.PutUe(sps.conf_win_bottom_offset);
  }
  // A depth of 8 is coded as 0 and 10 as 2, so depths below 8 have no code.
  writer.PutUe(sps.bit_depth_luma - 8);
  writer.PutUe(sps.bit_depth_chroma - 8);
}

void PutBlockSizes(H265Bitstream& writer, const H265SPS& sps) {
  // These fields are stored in the form of the syntax, with the minus already in them, so nothing
  // is subtracted here.
  writer.PutUe(sps.log2_min_luma_coding_block_size_minus3);
  writer.PutUe(sps.log2_diff_max_min_luma_coding_block_size);
  writer.PutUe(sps.log2_min_luma_transform_block_size_minus2);
  writer.PutUe(sps.log2_diff_max_min_luma_transform_block_size);
  writer.PutUe(sps.max_transform_hierarchy_depth_inter);
  writer.PutUe(sps.max_transform_hierarchy_depth_intra);
}

void PutVui(H265Bitstream& writer, const H265SPS& sps) {
  writer.PutBit(sps.aspect_ratio_info_present_flag);
  if (sps.aspect_ratio_info_present_flag) {
    writer.PutBits(sps.aspect_ratio_idc, 8);
    // Other values of aspect_ratio_idc name a ratio from the standard's table, so only this one
    // brings an explicit width and height.
    if (sps.aspect_ratio_idc == kExtendedSar) {
      writer.PutBits(sps.sar_width, 16);
      writer.PutBits(sps.sar_height, 16);
    }
  }
  // A flag of 0 brings no fields of its own, which is why the nine can go out as one run of zeros.
  // Turning one of them on means splitting the run at that flag and putting its fields there.
  writer.PutBits(0, kUnusedVuiFlags);
}

void PutDeblockingControl(H265Bitstream& writer, const H265PPS& pps) {
  writer.PutBit(pps.deblocking_filter_override_enabled_flag);
  writer.PutBit(pps.pps_deblocking_filter_disabled_flag);
  if (!pps.pps_deblocking_filter_disabled_flag) {
    writer.PutSe(pps.pps_beta_offset_div2);
    writer.PutSe(pps.pps_tc_offset_div2);
  }
}

}  // namespace

void PutShortTermRps(H265Bitstream& writer, const H265ShortTermRps& rps, int index) {
  // The first set has no earlier one to be predicted from, so its flag is absent and not merely 0.
  if (index != 0) writer.PutBit(false);  // inter_ref_pic_set_prediction_flag
  writer.PutUe(rps.num_negative_pics);
  writer.PutUe(rps.num_positive_pics);
  // Both lists have the same entry form, so one loop serves them. The decoder splits them by the
  // two counts, so the negative entries must come first.
  for (int i = 0; i < rps.Size(); ++i) {
    // Each distance is a step from the entry before it in the same list, and at least 1: pictures
    // 1 and 3 behind the current one have steps 1 and 2, coded as 0 and 1.
    writer.PutUe(rps.delta_poc[i] - 1);
    writer.PutBit(rps.used_by_curr_pic_flag[i]);
  }
}

void PutVPS(H265Bitstream& writer, const H265VPS& vps) {
  writer.PutBits(vps.vps_video_parameter_set_id, 4);
  writer.PutBits(3, 2);  // vps_reserved_three_2bits
  writer.PutBits(vps.vps_max_layers - 1, 6);
  writer.PutBits(vps.vps_max_sub_layers - 1, 3);
  writer.PutBit(vps.vps_temporal_id_nesting_flag);
  writer.PutBits(0xFFFF, 16);  // vps_reserved_0xffff_16bits
  PutProfileTierLevel(writer, vps.profile_tier_level);
  PutOrderingInfo(writer, vps.ordering);
  writer.PutBits(vps.vps_max_layer_id, 6);
  // No layer flags follow this count, which fits a single layer set, coded as 0.
  writer.PutUe(vps.vps_num_layer_sets - 1);
  writer.PutBit(vps.vps_timing_info_present_flag);
  if (vps.vps_timing_info_present_flag) {
    writer.PutBits(vps.vps_num_units_in_tick, 32);
    writer.PutBits(vps.vps_time_scale, 32);
    writer.PutBit(vps.vps_poc_proportional_to_timing_flag);
    writer.PutUe(vps.vps_num_hrd_parameters);
  }
  writer.PutBit(vps.vps_extension_flag);
  writer.PutTrailingBits();
}

void PutSPS(H265Bitstream& writer, const H265SPS& sps) {
  writer.PutBits(sps.sps_video_parameter_set_id, 4);
  writer.PutBits(sps.sps_max_sub_layers - 1, 3);
  writer.PutBit(sps.sps_temporal_id_nesting_flag);
  PutProfileTierLevel(writer, sps.profile_tier_level);
  writer.PutUe(sps.sps_seq_parameter_set_id);
  PutPictureFormat(writer, sps);
  writer.PutUe(sps.log2_max_pic_order_cnt_lsb - 4);
  PutOrderingInfo(writer, sps.ordering);
  PutBlockSizes(writer, sps);
  writer.PutBit(sps.scaling_list_enabled_flag);
  writer.PutBit(sps.amp_enabled_flag);
  writer.PutBit(sps.sample_adaptive_offset_enabled_flag);
  writer.PutBit(sps.pcm_enabled_flag);
  const auto setCount = static_cast<int>(sps.short_term_ref_pic_sets.size());
  writer.PutUe(setCount);
  // The index tells `PutShortTermRps` which set is the first and so goes without the prediction
  // flag.
  for (int i = 0; i < setCount; ++i) PutShortTermRps(writer, sps.short_term_ref_pic_sets[i], i);
  writer.PutBit(sps.long_term_ref_pics_present_flag);
  writer.PutBit(sps.sps_temporal_mvp_enabled_flag);
  writer.PutBit(sps.strong_intra_smoothing_enabled_flag);
  writer.PutBit(sps.vui_parameters_present_flag);
  if (sps.vui_parameters_present_flag) PutVui(writer, sps);
  writer.PutBit(sps.sps_extension_flag);
  writer.PutTrailingBits();
}

void PutPPS(H265Bitstream& writer, const H265PPS& pps) {
  writer.PutUe(pps.pps_pic_parameter_set_id);
  writer.PutUe(pps.pps_seq_parameter_set_id);
  writer.PutBit(pps.dependent_slice_segments_enabled_flag);
  writer.PutBit(pps.output_flag_present_flag);
  writer.PutBits(pps.num_extra_slice_header_bits, 3);
  writer.PutBit(pps.sign_data_hiding_enabled_flag);
  writer.PutBit(pps.cabac_init_present_flag);
  writer.PutUe(pps.num_ref_idx_l0_default_active - 1);
  writer.PutUe(pps.num_ref_idx_l1_default_active - 1);
  // The start QP is coded as a signed distance from 26: 30 becomes 4 and 22 becomes -4.
  writer.PutSe(pps.init_qp - 26);
  writer.PutBit(pps.constrained_intra_pred_flag);
  writer.PutBit(pps.transform_skip_enabled_flag);
  writer.PutBit(pps.cu_qp_delta_enabled_flag);
  // The depth exists in the syntax only behind a set flag; put without it, a decoder would read it
  // as the chroma QP offset.
  if (pps.cu_qp_delta_enabled_flag) writer.PutUe(pps.diff_cu_qp_delta_depth);
  writer.PutSe(pps.pps_cb_qp_offset);
  writer.PutSe(pps.pps_cr_qp_offset);
  writer.PutBit(pps.pps_slice_chroma_qp_offsets_present_flag);
  writer.PutBit(pps.weighted_pred_flag);
  writer.PutBit(pps.weighted_bipred_flag);
  writer.PutBit(pps.transquant_bypass_enabled_flag);
  writer.PutBit(pps.tiles_enabled_flag);
  writer.PutBit(pps.entropy_coding_sync_enabled_flag);
  writer.PutBit(pps.pps_loop_filter_across_slices_enabled_flag);
  writer.PutBit(pps.deblocking_filter_control_present_flag);
  if (pps.deblocking_filter_control_present_flag) PutDeblockingControl(writer, pps);
  writer.PutBit(pps.pps_scaling_list_data_present_flag);
  writer.PutBit(pps.lists_modification_present_flag);
  writer.PutUe(pps.log2_parallel_merge_level - 2);
  writer.PutBit(pps.slice_segment_header_extension_present_flag);
  writer.PutBit(pps.pps_extension_flag);
  writer.PutTrailingBits();
}

}  // namespace H265Enc
