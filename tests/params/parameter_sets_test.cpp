/*
 * Checks the fields of the SPS and PPS that are built from a host's settings. SpsOf runs Init and
 * then fills the VPS before the SPS, which takes it as input; the tests read the reference picture
 * sets, picture ordering, aspect ratio, level and cropping from the result. Reference sets are
 * checked both as offsets from the current picture and as the distances stored in the bitstream
 * structure.
 */
#include "h265/src/params/parameter_sets.h"

#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

H265SPS SpsOf(const Host& host) {
  const H265EncoderParams params = Initialised(host).params;
  return SetSPS(params, SetVPS(params));
}

using Sets = std::vector<std::vector<int>>;

// Turns each set into offsets from the current picture, so stored distances of 8, 2, 2 and 4 read
// as -8, -10, -12 and -16.
Sets PocOffsetsOf(const H265SPS& sps) {
  Sets sets;
  for (const H265ShortTermRps& set : sps.short_term_ref_pic_sets) {
    // Added before the entries are read, so an empty set still counts in the result.
    sets.emplace_back();
    for (int i = 0; i < set.Size(); ++i) sets.back().push_back(set.PocOffset(i));
  }
  return sets;
}

TEST(ParameterSets, DescribeTheGopStructure) {
  const struct {
    uint16_t distance, references;
    int bufferingMinus1, reorder, pocBits;
    // In a GOP of 4 the set {-1, 1, 3} belongs to picture 1, which refers to pictures 0, 2 and 4.
    Sets sets;
  } cases[] = {
      {1, 1, 2, 0, 4, {{-1}}},
      {1, 2, 3, 0, 4, {{-1, -4}, {-1, -5}, {-1, -2}, {-1, -3}}},
      {1, 4, 5, 0, 5, {{-1, -4, -8, -12}, {-1, -5, -9, -13}, {-1, -2, -6, -10}, {-1, -3, -7, -11}}},
      {3, 2, 3, 1, 6, {{-3, -6}, {-1, 2}, {-2, 1}}},
      {4, 2, 3, 2, 7, {{-4, -6}, {-1, 1, 3}, {-2, 2}, {-1, 1}, {}, {}, {}, {}}},
      {8,
       4,
       4,
       3,
       7,
       {{-8, -10, -12, -16},
        {-1, 1, 3, 7},
        {-2, -4, 2, 6},
        {-1, -3, 1, 5},
        {-4, -6, 4},
        {-1, -5, 1, 3},
        {-2, -4, -6, 2},
        {-1, -3, -7, 1}}},
  };
  for (const auto& c : cases) {
    Host host;
    host.codec.gopRefDistance = c.distance;
    host.codec.refFrameCount = c.references;
    const H265SPS sps = SpsOf(host);
    EXPECT_EQ(PocOffsetsOf(sps), c.sets);
    EXPECT_EQ(std::tie(sps.ordering.max_dec_pic_buffering_minus1, sps.ordering.max_num_reorder_pics,
                       sps.log2_max_pic_order_cnt_lsb),
              std::tie(c.bufferingMinus1, c.reorder, c.pocBits));
  }
}

TEST(ParameterSets, StoreDistancesBetweenNeighbours) {
  const H265SPS sps = SpsOf(Host());
  // Stops the test here if sets are missing, as the lines below index them.
  ASSERT_EQ(sps.short_term_ref_pic_sets.size(), 8u);
  EXPECT_EQ(sps.short_term_ref_pic_sets[0].delta_poc, (std::array<int, 16>{8, 2, 2, 4}));
  // The sum starts again for later pictures: 1 and 2 give -1 and -3, then 1 and 4 give +1 and +5.
  // num_negative_pics marks where that happens.
  EXPECT_EQ(sps.short_term_ref_pic_sets[3].delta_poc, (std::array<int, 16>{1, 2, 1, 4}));
  EXPECT_EQ(sps.short_term_ref_pic_sets[3].num_negative_pics, 2);
}

TEST(ParameterSets, GiveTheAspectRatioInLowestTerms) {
  const struct {
    uint16_t width, height;
    // 64:66 reduces to 32:33, which has no code of its own, so it is sent as 255 with explicit
    // sizes; 32:22 reduces to 16:11, which is code 4.
    int idc, sarWidth, sarHeight;
  } cases[] = {{0, 0, 0, 0, 0}, {7, 7, 1, 0, 0}, {32, 22, 4, 0, 0}, {2, 1, 16, 0, 0}, {64, 66, 255, 32, 33}};
  for (const auto& c : cases) {
    Host host;
    host.format.aspectRatioWidth = c.width;
    host.format.aspectRatioHeight = c.height;
    const H265SPS sps = SpsOf(host);
    EXPECT_EQ(sps.vui_parameters_present_flag, c.idc != 0);
    EXPECT_EQ(std::tie(sps.aspect_ratio_idc, sps.sar_width, sps.sar_height), std::tie(c.idc, c.sarWidth, c.sarHeight));
  }
}

TEST(ParameterSets, CarryLevelWindowAndFilters) {
  Host host;
  host.codec.level = 51 | kLevelHighTier;
  host.format.cropHeight = 1080;
  host.options.Deblocking = kOptionOff;
  const H265SPS sps = SpsOf(host);
  // The level is coded as 30 times its number: 30 x 5.1 = 153.
  EXPECT_EQ(sps.profile_tier_level.general_level_idc, 153);
  EXPECT_TRUE(sps.profile_tier_level.general_tier_flag && sps.profile_tier_level.general_profile_compatibility_flag[1]);
  EXPECT_TRUE(sps.conformance_window_flag);
  // 1088 - 1080 = 8 luma rows, counted in units of two for 4:2:0.
  EXPECT_EQ(sps.conf_win_bottom_offset, 4);

  const H265PPS pps = SetPPS(Initialised(host).params, sps, 30);
  EXPECT_TRUE(pps.deblocking_filter_control_present_flag && pps.pps_deblocking_filter_disabled_flag);
  EXPECT_FALSE(pps.deblocking_filter_override_enabled_flag);
}

}  // namespace
}  // namespace H265Enc
