// The contents of the stream's parameter sets (H.265 7.3.2). Members carry the names of their syntax elements; one
// whose element ends in _minus1 or the like, while its own name does not, holds the value itself. The stream has one
// layer and one sub-layer, and syntax that hangs on a flag which is never set has no members.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "h265/src/params/encoder_params.h"

namespace H265Enc {

struct H265ProfileTierLevel {
  int general_profile_space = 0;
  bool general_tier_flag = false;
  int general_profile_idc = 0;
  std::array<bool, 32> general_profile_compatibility_flag{};
  bool general_progressive_source_flag = false;
  bool general_interlaced_source_flag = false;
  bool general_non_packed_constraint_flag = false;
  bool general_frame_only_constraint_flag = false;
  int general_level_idc = 0;
};

// The same in the VPS and the SPS.
struct H265OrderingInfo {
  bool sub_layer_ordering_info_present_flag = false;
  int max_dec_pic_buffering_minus1 = 0;
  int max_num_reorder_pics = 0;
  int max_latency_increase_plus1 = 0;
};

struct H265VPS {
  int vps_video_parameter_set_id = 0;
  int vps_max_layers = 1;
  int vps_max_sub_layers = 1;
  bool vps_temporal_id_nesting_flag = true;
  H265ProfileTierLevel profile_tier_level;
  H265OrderingInfo ordering;
  int vps_max_layer_id = 0;
  int vps_num_layer_sets = 1;
  bool vps_timing_info_present_flag = false;
  uint32_t vps_num_units_in_tick = 0;
  uint32_t vps_time_scale = 0;
  bool vps_poc_proportional_to_timing_flag = false;
  int vps_num_hrd_parameters = 0;
  bool vps_extension_flag = false;
};

// A short-term reference picture set in its explicit form (7.3.7); sets are never predicted from each other.
struct H265ShortTermRps {
  static constexpr int kMaxPictures = 16;

  int num_negative_pics = 0;
  int num_positive_pics = 0;
  // The earlier pictures, nearest first, then the later ones likewise. Each is the positive POC distance from the entry
  // before it on its side, or from the current picture.
  std::array<int, kMaxPictures> delta_poc{};
  std::array<bool, kMaxPictures> used_by_curr_pic_flag{};

  int Size() const { return num_negative_pics + num_positive_pics; }

  // The POC of entry `index` less the POC of the current picture.
  int PocOffset(int index) const {
    const bool earlier = index < num_negative_pics;
    int distance = 0;
    for (int i = earlier ? 0 : num_negative_pics; i <= index; ++i) distance += delta_poc[i];
    return earlier ? -distance : distance;
  }

  // Adds the picture at that offset from the current one. Pictures are added in the order of `delta_poc`.
  void Append(int pocOffset, bool used) {
    const int index = Size();
    int& sideCount = pocOffset < 0 ? num_negative_pics : num_positive_pics;
    const int step = pocOffset - (sideCount > 0 ? PocOffset(index - 1) : 0);
    delta_poc[index] = pocOffset < 0 ? -step : step;
    used_by_curr_pic_flag[index] = used;
    ++sideCount;
  }
};

// The aspect_ratio_idc that sar_width and sar_height follow.
inline constexpr int kExtendedSar = 255;

struct H265SPS {
  int sps_video_parameter_set_id = 0;
  int sps_max_sub_layers = 1;
  bool sps_temporal_id_nesting_flag = true;
  H265ProfileTierLevel profile_tier_level;
  int sps_seq_parameter_set_id = 0;
  int chroma_format_idc = 1;
  int pic_width_in_luma_samples = 0;
  int pic_height_in_luma_samples = 0;
  bool conformance_window_flag = false;
  int conf_win_left_offset = 0;
  int conf_win_right_offset = 0;
  int conf_win_top_offset = 0;
  int conf_win_bottom_offset = 0;
  int bit_depth_luma = 8;
  int bit_depth_chroma = 8;
  int log2_max_pic_order_cnt_lsb = 4;
  H265OrderingInfo ordering;
  int log2_min_luma_coding_block_size_minus3 = 0;
  int log2_diff_max_min_luma_coding_block_size = 0;
  int log2_min_luma_transform_block_size_minus2 = 0;
  int log2_diff_max_min_luma_transform_block_size = 0;
  int max_transform_hierarchy_depth_inter = 0;  // as coded: one less than the depths of `H265EncoderParams`
  int max_transform_hierarchy_depth_intra = 0;
  bool scaling_list_enabled_flag = false;
  bool amp_enabled_flag = false;
  bool sample_adaptive_offset_enabled_flag = false;
  bool pcm_enabled_flag = false;
  // Set 0 serves the anchor frames and set j the B frame j places behind an anchor. With a P cycle above 1 there are no
  // B frames, and set c serves the P frames of cycle index c.
  std::vector<H265ShortTermRps> short_term_ref_pic_sets;
  bool long_term_ref_pics_present_flag = false;
  bool sps_temporal_mvp_enabled_flag = false;
  bool strong_intra_smoothing_enabled_flag = true;
  bool vui_parameters_present_flag = false;  // the VUI holds the aspect ratio and nothing else
  bool aspect_ratio_info_present_flag = false;
  int aspect_ratio_idc = 0;
  int sar_width = 0;
  int sar_height = 0;
  bool sps_extension_flag = false;

  // A decoder follows the POC from its low bits only over distances below this (H.265 8.3.1).
  int PocLsbHalfRange() const { return 1 << (log2_max_pic_order_cnt_lsb - 1); }
};

struct H265PPS {
  int pps_pic_parameter_set_id = 0;
  int pps_seq_parameter_set_id = 0;
  bool dependent_slice_segments_enabled_flag = false;
  bool output_flag_present_flag = false;
  int num_extra_slice_header_bits = 0;
  bool sign_data_hiding_enabled_flag = false;
  bool cabac_init_present_flag = false;
  int num_ref_idx_l0_default_active = 1;
  int num_ref_idx_l1_default_active = 1;
  int init_qp = 26;
  bool constrained_intra_pred_flag = false;
  bool transform_skip_enabled_flag = false;
  bool cu_qp_delta_enabled_flag = false;
  int diff_cu_qp_delta_depth = 0;
  int pps_cb_qp_offset = 0;
  int pps_cr_qp_offset = 0;
  bool pps_slice_chroma_qp_offsets_present_flag = false;
  bool weighted_pred_flag = false;
  bool weighted_bipred_flag = false;
  bool transquant_bypass_enabled_flag = false;
  bool tiles_enabled_flag = false;
  bool entropy_coding_sync_enabled_flag = false;
  bool pps_loop_filter_across_slices_enabled_flag = true;
  bool deblocking_filter_control_present_flag = false;
  bool deblocking_filter_override_enabled_flag = false;
  bool pps_deblocking_filter_disabled_flag = false;
  int pps_beta_offset_div2 = 0;
  int pps_tc_offset_div2 = 0;
  bool pps_scaling_list_data_present_flag = false;
  bool lists_modification_present_flag = false;
  int log2_parallel_merge_level = 2;
  bool slice_segment_header_extension_present_flag = false;
  bool pps_extension_flag = false;
};

H265VPS SetVPS(const H265EncoderParams& params);
H265SPS SetSPS(const H265EncoderParams& params, const H265VPS& vps);
// `initQp` is the QP of the first I frame.
H265PPS SetPPS(const H265EncoderParams& params, const H265SPS& sps, int initQp);

}  // namespace H265Enc
