// The bit writer, the parameter sets and the slice header, bit by bit against H.265 7.3 and 9.2.

#include <gtest/gtest.h>

#include "h265/src/entropy/parameter_set_syntax.h"
#include "h265/src/entropy/slice_header_syntax.h"
#include "tests/entropy/bit_string.h"

namespace H265Enc {
namespace {

// Writes parameter sets and slice headers from hand-filled structures and compares them with bit
// strings worked out by hand. Spaces in the strings separate syntax elements, and Aligned removes
// them and fills the last byte. The Headers fixture holds the sets that its tests start from;
// slice headers are written against its SPS and PPS, so a change to those alters which elements a
// slice carries and how long they are. U gives the lowest bits of a value, highest first: U(5, 4)
// is 0101.
std::string U(uint32_t value, int length) { return std::bitset<32>(value).to_string().substr(32 - length); }

TEST(BitWriter, WritesFixedAndExpGolombCodesAcrossBytes) {
  H265Bitstream writer;
  writer.PutBits(0xFF, 3);
  // The three bits written before must leave no trace, not even in the position within the byte.
  writer.Reset();
  // The code holds the value plus one after a zero for each bit but its first: 70001 has 17 bits,
  // so 16 zeros precede it.
  for (const uint32_t value : {0, 1, 2, 3, 70000}) writer.PutUe(value);
  // Signed values map to 0, 1, 2, 3, 4 in this order, so the codes are those of PutUe for these
  // numbers.
  for (const int value : {0, 1, -1, 2, -2}) writer.PutSe(value);
  // Only the lowest three bits of 0xF5 may appear, 101; the next call, of length 0, must write
  // nothing.
  writer.PutBits(0xF5, 3);
  writer.PutBits(1, 0);
  writer.PutBits(0x80000001, 32);
  writer.PutTrailingBits();
  writer.ByteAlign();
  // On a byte boundary the trailing bits still take a whole byte, 10000000.
  writer.PutTrailingBits();
  EXPECT_EQ(BitsOf(writer), Aligned("1 010 011 00100" + U(0, 16) + U(70001, 17) + "1 010 011 00100 00101 101" +
                                    U(0x80000001, 32) + "1") +
                                "10000000");
}

struct Headers : testing::Test {
  Headers() {
    vps.profile_tier_level.general_tier_flag = true;
    vps.profile_tier_level.general_profile_idc = 1;
    vps.profile_tier_level.general_profile_compatibility_flag[1] = true;
    // Level 5.1, as the syntax counts levels in thirtieths.
    vps.profile_tier_level.general_level_idc = 153;
    vps.ordering = {.max_dec_pic_buffering_minus1 = 4, .max_num_reorder_pics = 3};
    sps.profile_tier_level = vps.profile_tier_level;
    sps.ordering = vps.ordering;
    // Picture order counts in the slice headers therefore take 6 bits, and the SPS codes 6 - 4 = 2
    // as 011.
    sps.log2_max_pic_order_cnt_lsb = 6;
    sps.sps_temporal_mvp_enabled_flag = true;
    // The third set stays empty. With three sets, a slice needs 2 bits to name one.
    sps.short_term_ref_pic_sets.resize(3);
    sps.short_term_ref_pic_sets[0].Append(-3, true);
    sps.short_term_ref_pic_sets[1].Append(2, true);
    // The PPS codes this as 30 - 26 = 4, and slices code their QP as the difference from 30.
    pps.init_qp = 30;
  }

  std::string SliceHeader(const H265Slice& slice, int ctuCount, const std::vector<uint32_t>& entryPoints = {}) {
    // Lets a test write several headers in turn, each from an empty writer.
    writer.Reset();
    PutSliceHeader(writer, sps, pps, ctuCount, slice, entryPoints);
    return BitsOf(writer);
  }

  // Compatibility flag 0 goes first into the 32 bits, so flag 1 is bit 30.
  const std::string profile = "00 1 00001" + U(1u << 30, 32) + "0000" + std::string(44, '0') + U(153, 8);
  const std::string ordering = "0 00101 00100 1";
  H265VPS vps;
  H265SPS sps;
  H265PPS pps;
  H265Bitstream writer;
};

TEST_F(Headers, Vps) {
  vps.vps_timing_info_present_flag = true;
  vps.vps_num_units_in_tick = 1001;
  // The top bit is set, so the value survives only if all 32 bits are written as unsigned.
  vps.vps_time_scale = 0x81234567;
  PutVPS(writer, vps);
  EXPECT_EQ(BitsOf(writer), Aligned("0000 11 000000 000 1" + U(0xFFFF, 16) + profile + ordering + "000000 1 1" +
                                    U(1001, 32) + U(0x81234567, 32) + "0 1 0 1"));
}

TEST_F(Headers, SpsWithWindowAndExtendedAspectRatio) {
  sps.pic_width_in_luma_samples = 32;
  sps.pic_height_in_luma_samples = 16;
  sps.conformance_window_flag = true;
  // The left offset stays 0, so the four offsets differ and any swap would show.
  sps.conf_win_right_offset = 1;
  sps.conf_win_top_offset = 2;
  sps.conf_win_bottom_offset = 3;
  sps.log2_diff_max_min_luma_coding_block_size = 2;
  sps.log2_diff_max_min_luma_transform_block_size = 3;
  sps.max_transform_hierarchy_depth_inter = 1;
  sps.amp_enabled_flag = sps.vui_parameters_present_flag = sps.aspect_ratio_info_present_flag = true;
  sps.aspect_ratio_idc = kExtendedSar;
  sps.sar_width = 32;
  sps.sar_height = 33;
  PutSPS(writer, sps);
  const std::string format = "1 010 00000100001 000010001 1 1 010 011 00100 1 1 011";
  // Three sets. The first has no prediction flag; its distance of 3 is coded as 2, which is 011.
  // The others begin with that flag as 0, and the last is empty.
  const std::string sets = "00100  010 1 011 1  0 1 010 010 1  0 1 1";
  EXPECT_EQ(BitsOf(writer), Aligned("0000 000 1" + profile + format + ordering + "1 011 1 00100 010 1 0100" + sets +
                                    "0 1 1 1 1" + U(255, 8) + U(32, 16) + U(33, 16) + "000000000 0 1"));
}

TEST_F(Headers, PpsWithoutDeblocking) {
  pps.sign_data_hiding_enabled_flag = pps.entropy_coding_sync_enabled_flag = true;
  pps.deblocking_filter_control_present_flag = pps.pps_deblocking_filter_disabled_flag = true;
  // Coded less one: 2 gives 011, and the untouched count of the other list gives 1.
  pps.num_ref_idx_l0_default_active = 3;
  PutPPS(writer, pps);
  EXPECT_EQ(BitsOf(writer), Aligned("1 1 0 0 000 1 0 011 1 0001000 000 1 1 000001 1 101 0 0 1 0 0 1"));
}

TEST_F(Headers, IdrSliceKeepsThePicturesThatWaitForOutput) {
  H265Slice slice;
  slice.idr = true;
  slice.qp = 29;
  EXPECT_EQ(SliceHeader(slice, 1), Aligned("1 0 1 011 011 1 1"));

  slice.firstCtuAddr = 5;
  // With deblocking off and no SAO, no filter is left to cross the slice edge, so the flag for
  // that is absent and the strings are one bit shorter.
  slice.deblockingDisabled = true;
  EXPECT_EQ(SliceHeader(slice, 512), Aligned("0 0 1" + U(5, 9) + "011 011 1"));
  // The address takes as many bits as the CTU count needs: 9 reach the last of 512, address 511,
  // but not address 512 of 513.
  EXPECT_EQ(SliceHeader(slice, 513), Aligned("0 0 1" + U(5, 10) + "011 011 1"));
}

TEST_F(Headers, InterSlices) {
  H265Slice slice;
  slice.type = SliceType::kP;
  slice.qp = 30;
  slice.pocLsb = 62;
  slice.spsRpsIndex = 2;
  // Differs from the PPS default of 1, so the header carries an override and the count less one,
  // 010.
  slice.numRefIdx = {2, 0};
  slice.temporalMvp = true;
  EXPECT_EQ(SliceHeader(slice, 4), Aligned("1 1 010 111110 1 10 1  1 010 1 1  1 1 1"));

  // The slice goes on from the P case, keeping its QP, order count and temporal prediction.
  sps.sample_adaptive_offset_enabled_flag = pps.entropy_coding_sync_enabled_flag = slice.saoLuma = true;
  slice.type = SliceType::kB;
  slice.numRefIdx = {2, 1};
  slice.spsRpsIndex = H265Slice::kOwnRps;
  slice.rps.Append(-1, true);
  slice.rps.Append(-4, false);
  slice.rps.Append(2, true);
  // Two earlier pictures and one later. Each distance is coded from the one before, less one: -1
  // gives 0, -4 lies 3 further on and gives 2, or 011, followed by 0 as it is not used.
  const std::string rps = "0 0 011 010 1 1 011 0 010 1";
  // Three offsets, each less one, in the width that the largest needs: 511 just fits 9 bits, and
  // the width is coded as 8.
  const std::string entryPoints = "00100 0001001" + U(299, 9) + U(254, 9) + U(511, 9);
  EXPECT_EQ(SliceHeader(slice, 4, {300, 255, 512}),
            Aligned("1 1 1 111110" + rps + "1 10  1 010 1 0 0 1  1 1" + entryPoints + "1"));
}

}  // namespace
}  // namespace H265Enc
