#include "h265/src/params/parameter_sets.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "h265/src/params/rps_sets.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

// general_level_idc is thirty times the level number.
constexpr int kLevelIdcPerCode = 3;
// The conformance window counts chroma samples.
constexpr int kChromaSubsampling = 2;

struct AspectRatio {
  int width;
  int height;
  bool operator==(const AspectRatio&) const = default;
};

// H.265 Table E-1, from aspect_ratio_idc 1. All are in lowest terms.
constexpr AspectRatio kAspectRatios[] = {{1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
                                         {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33},
                                         {160, 99}, {4, 3},   {3, 2},   {2, 1}};

void SetProfileTierLevel(const H265EncoderParams& params, H265ProfileTierLevel& ptl) {
  ptl.general_tier_flag = params.highTier;
  ptl.general_profile_idc = params.profile;
  ptl.general_profile_compatibility_flag[params.profile] = true;
  ptl.general_level_idc = kLevelIdcPerCode * params.level;
}

void SetOrderingInfo(const H265EncoderParams& params, H265OrderingInfo& info) {
  if (params.bPyramid) {
    const int layers = CeilLog2(params.gopRefDist);
    info.max_dec_pic_buffering_minus1 = layers + 1;
    info.max_num_reorder_pics = layers;
  } else {
    info.max_dec_pic_buffering_minus1 = params.numRefFrames + params.numRefsList1;
    info.max_num_reorder_pics = params.gopRefDist > 1 ? 1 : 0;
  }
}

int PocLsbBits(const H265EncoderParams& params) {
  if (params.gopRefDist > 1) return CeilLog2(params.maxReferences + params.gopRefDist - 1) + 3;
  // From three references on, the P cycle reaches 8 pictures back or more, which is half the range of four bits.
  return params.numRefFrames >= 3 ? 5 : 4;
}

void SetConformanceWindow(const H265EncoderParams& params, H265SPS& sps) {
  sps.conformance_window_flag = params.cropLeft || params.cropRight || params.cropTop || params.cropBottom;
  sps.conf_win_left_offset = params.cropLeft / kChromaSubsampling;
  sps.conf_win_right_offset = params.cropRight / kChromaSubsampling;
  sps.conf_win_top_offset = params.cropTop / kChromaSubsampling;
  sps.conf_win_bottom_offset = params.cropBottom / kChromaSubsampling;
}

void SetBlockSizes(const H265EncoderParams& params, H265SPS& sps) {
  sps.log2_min_luma_coding_block_size_minus3 = params.log2MinCuSize - kMinLog2CuSize;
  sps.log2_diff_max_min_luma_coding_block_size = params.maxCuDepth;
  sps.log2_min_luma_transform_block_size_minus2 = params.log2MinTuSize - kMinLog2TuSize;
  sps.log2_diff_max_min_luma_transform_block_size = params.log2MaxTuSize - params.log2MinTuSize;
  sps.max_transform_hierarchy_depth_inter = params.maxTuDepthInter - 1;
  sps.max_transform_hierarchy_depth_intra = params.maxTuDepthIntra - 1;
}

void SetAspectRatio(const H265EncoderParams& params, H265SPS& sps) {
  if (params.aspectWidth == 0 || params.aspectHeight == 0) return;
  sps.vui_parameters_present_flag = true;
  sps.aspect_ratio_info_present_flag = true;

  // E.3.1 wants sar_width and sar_height relatively prime.
  const int divisor = std::gcd(params.aspectWidth, params.aspectHeight);
  const AspectRatio ratio{params.aspectWidth / divisor, params.aspectHeight / divisor};
  if (const auto* listed = std::ranges::find(kAspectRatios, ratio); listed != std::end(kAspectRatios)) {
    sps.aspect_ratio_idc = static_cast<int>(listed - kAspectRatios) + 1;
  } else {
    sps.aspect_ratio_idc = kExtendedSar;
    sps.sar_width = ratio.width;
    sps.sar_height = ratio.height;
  }
}

}  // namespace

H265VPS SetVPS(const H265EncoderParams& params) {
  H265VPS vps;
  SetProfileTierLevel(params, vps.profile_tier_level);
  SetOrderingInfo(params, vps.ordering);
  vps.vps_timing_info_present_flag = params.frameRateNum != 0 && params.frameRateDen != 0;
  vps.vps_num_units_in_tick = params.frameRateDen;
  vps.vps_time_scale = params.frameRateNum;
  return vps;
}

H265SPS SetSPS(const H265EncoderParams& params, const H265VPS& vps) {
  H265SPS sps;
  sps.sps_video_parameter_set_id = vps.vps_video_parameter_set_id;
  sps.profile_tier_level = vps.profile_tier_level;
  sps.pic_width_in_luma_samples = params.width;
  sps.pic_height_in_luma_samples = params.height;
  SetConformanceWindow(params, sps);
  sps.log2_max_pic_order_cnt_lsb = PocLsbBits(params);
  sps.ordering = vps.ordering;
  SetBlockSizes(params, sps);
  sps.amp_enabled_flag = params.partitionModes == PartitionModes::kAsymmetric;
  sps.sample_adaptive_offset_enabled_flag = params.sao;
  sps.short_term_ref_pic_sets = InitRpsSets(params);
  sps.sps_temporal_mvp_enabled_flag = params.temporalMvp;
  SetAspectRatio(params, sps);
  return sps;
}

H265PPS SetPPS(const H265EncoderParams& params, const H265SPS& sps, int initQp) {
  H265PPS pps;
  pps.pps_seq_parameter_set_id = sps.sps_seq_parameter_set_id;
  pps.sign_data_hiding_enabled_flag = params.signDataHiding;
  pps.num_ref_idx_l0_default_active = params.numRefFrames;
  pps.num_ref_idx_l1_default_active = params.numRefsList1;
  pps.init_qp = initQp;
  pps.cu_qp_delta_enabled_flag = params.cuQpDeltaEnabled;
  pps.diff_cu_qp_delta_depth = params.cuQpDeltaDepth;
  pps.entropy_coding_sync_enabled_flag = params.wpp;
  pps.deblocking_filter_control_present_flag = !params.deblocking;
  pps.pps_deblocking_filter_disabled_flag = !params.deblocking;
  return pps;
}

}  // namespace H265Enc
