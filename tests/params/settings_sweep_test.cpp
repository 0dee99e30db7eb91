// Whatever Init accepts, from any bytes in the host's records, has to meet the constraints of H.265.
#include <cstring>
#include <random>

#include "h265/src/params/parameter_sets.h"
#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

// Overwrites a few fields with values that lie near a limit more often than not.
void Mutate(Host& host, std::mt19937& random) {
  // One draw in six is 0, 16, 32 or 48; the others fall below 7 three times in five, below 40 once
  // and anywhere in 16 bits once.
  const auto value = [&]() -> uint16_t {
    constexpr int kRanges[] = {7, 7, 7, 40, 65536};
    return random() % 6 == 0 ? random() % 4 * 16 : random() % kRanges[random() % std::size(kRanges)];
  };
  const auto overwrite = [&](auto& record, size_t begin, size_t end) {
    const uint16_t word = value();
    // Clearing the lowest bit puts the word on an even offset, so it replaces one aligned 16-bit
    // unit rather than parts of two, and the last write stays within an even end.
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + ((begin + random() % (end - begin)) & ~1u), &word, sizeof word);
  };
  host.format.width = 16 * (1 + random() % 12);
  host.format.height = 16 * (1 + random() % 12);
  // These writes start at format.width, so they can also undo the multiples of 16 set just above.
  for (int i = random() % 5; i > 0; --i) {
    overwrite(host.codec, offsetof(zvxCodecConfig, format.width), sizeof host.codec);
  }
  for (int i = random() % 4; i > 0; --i) {
    overwrite(host.options, sizeof host.options.header, offsetof(zvxExtHevcEncOptions, ChromaIntraSearch));
  }
  overwrite(host.options, sizeof host.options.header, sizeof host.options);
}

void ExpectConformingSizes(const H265SPS& sps) {
  // The SPS holds log2 sizes as differences: 0 and 3 here mean coding blocks of 8x8 in CTBs of
  // 64x64.
  const int minCb = sps.log2_min_luma_coding_block_size_minus3 + 3;
  const int ctb = minCb + sps.log2_diff_max_min_luma_coding_block_size;
  const int minTb = sps.log2_min_luma_transform_block_size_minus2 + 2;
  const int maxTb = minTb + sps.log2_diff_max_min_luma_transform_block_size;
  EXPECT_TRUE(2 <= minTb && minTb < minCb && minCb <= ctb && 4 <= ctb && ctb <= 6);
  EXPECT_TRUE(minTb <= maxTb && maxTb <= std::min(ctb, 5));
  // The OR has its low bits clear only if both dimensions are multiples of the smallest coding
  // block.
  EXPECT_EQ((sps.pic_width_in_luma_samples | sps.pic_height_in_luma_samples) % (1 << minCb), 0);
  for (const int depth : {sps.max_transform_hierarchy_depth_inter, sps.max_transform_hierarchy_depth_intra}) {
    EXPECT_TRUE(0 <= depth && depth <= ctb - minTb);
  }
  EXPECT_GE(std::min(sps.conf_win_right_offset, sps.conf_win_bottom_offset), 0);
  // The offsets count chroma samples, two luma samples wide in 4:2:0, and the strict limit leaves
  // some picture to show.
  EXPECT_LT(2 * (sps.conf_win_left_offset + sps.conf_win_right_offset), sps.pic_width_in_luma_samples);
  EXPECT_LT(2 * (sps.conf_win_top_offset + sps.conf_win_bottom_offset), sps.pic_height_in_luma_samples);
}

void ExpectConformingReferences(const H265SPS& sps) {
  constexpr int kDpbSizeOfEveryLevel = 6;
  EXPECT_LT(sps.ordering.max_dec_pic_buffering_minus1, kDpbSizeOfEveryLevel);
  for (const H265ShortTermRps& set : sps.short_term_ref_pic_sets) {
    EXPECT_LE(set.Size(), sps.ordering.max_dec_pic_buffering_minus1);
    // Half the range of the coded POC bits is the limit: with 4 bits, a reference 7 away is still
    // told apart, one 8 away is not.
    for (int i = 0; i < set.Size(); ++i) EXPECT_LT(2 * std::abs(set.PocOffset(i)), 1 << sps.log2_max_pic_order_cnt_lsb);
  }
}

TEST(SettingsSweep, WhateverIsAcceptedConforms) {
  std::mt19937 random(1);
  int accepted = 0;
  for (int round = 0; round < 30000; ++round) {
    Host host;
    Mutate(host, random);
    const Initialised init(host);
    if (init.status < ZVX_OK) continue;
    ++accepted;

    const H265EncoderParams& params = init.params;
    const H265SPS sps = SetSPS(params, SetVPS(params));
    ExpectConformingSizes(sps);
    ExpectConformingReferences(sps);
    // Levels are stored times ten: the high tier begins at level 4, and from level 5 a CTU of 16
    // is not allowed.
    EXPECT_TRUE(params.level >= (params.highTier ? 40 : 10) && (params.level < 50 || params.ctuSize >= 32));
    EXPECT_TRUE(1 <= params.numSlices && params.numSlices <= params.ctuCount);
    EXPECT_LE(std::max({params.qpI, params.qpP, params.qpB}), kMaxQp);
    ASSERT_FALSE(HasFailure()) << "round " << round;
  }
  // Without this floor, an Init that refused everything would pass the sweep.
  EXPECT_GT(accepted, 3000);
}

}  // namespace
}  // namespace H265Enc
