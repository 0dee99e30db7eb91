/*
 * Checks which level and tier SelectLevelTier picks from the raw codec record and the CTU size.
 * The first test changes one demand at a time, such as picture size, rate, buffer or slice count,
 * and expects the lowest level that meets it. The second requests each level from 4 upwards and
 * steps across its Main tier rate. Neither runs Init, so unset fields reach the function as 0.
 */
#include "h265/src/params/levels.h"

#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

// Combined with the level number by OR, so 40 | kHigh is level 4 in the High tier.
constexpr uint16_t kHigh = kLevelHighTier;

TEST(Levels, ChoosesTheLowestThatFits) {
  const struct {
    const char* name;
    void (*ask)(Host&);
    // 0 means that no level fits. Limits stretch by a tenth: 11000 x 3 = 33000 kbps still fits the
    // 30000 of level 4 High, and a buffer of 1650 KB is 13200 kbit, a tenth over 12000. Two frames
    // must fit the buffer too: at 100 kbps and 1000 seconds a frame they take 200000 kbit, which
    // leads to level 5.2 High.
    int level;
  } cases[] = {
      {"picture size", HOST(), 40},
      {"small picture", HOST(h.SetSize(1280, 720)), 31},
      {"any rate means level 4", HOST(h.SetSize(1280, 720); h.codec.targetKbps = 4000), 40},
      {"sample rate", HOST(h.SetFrameRate(60, 1)), 41},
      {"long side", HOST(h.SetSize(8192, 16)), 50},
      {"slices", HOST(h.codec.sliceCount = 76), 50},
      {"rate", HOST(h.codec.targetKbps = 40000), 41 | kHigh},
      {"a tenth over the rate", HOST(h.codec.targetKbps = 11000; h.codec.rateMultiplier = 3), 40 | kHigh},
      {"the request stands", HOST(h.codec.level = 51 | kHigh), 51 | kHigh},
      {"a raised level loses its tier", HOST(h.codec.level = 31 | kHigh), 40},
      {"no High tier below level 4", HOST(h.SetSize(1280, 720); h.codec.level = 31 | kHigh), 31},
      {"only level 6.2 allows so little compression",
       HOST(h.codec.level = 51; h.codec.targetKbps = 55000; h.codec.rateMultiplier = 2), 62},
      {"no level allows so little compression", HOST(h.SetSize(16, 16); h.codec.qpP = 51), 40},
      {"no level allows the rate", HOST(h.codec.targetKbps = h.codec.rateMultiplier = 65535), 0},
      {"nor a tenth more than level 6.2 High", HOST(h.codec.targetKbps = 8801; h.codec.rateMultiplier = 100), 0},
      {"but a tenth more", HOST(h.codec.targetKbps = 8800; h.codec.rateMultiplier = 100), 62 | kHigh},
      {"the maximum rate under a variable rate",
       HOST(h.SetRate(kRateControlVbr, 8000); h.codec.maxKbps = 20000; h.codec.bufferSizeKB = 1000), 40 | kHigh},
      {"a maximum rate that a constant rate does not follow",
       HOST(h.SetRate(kRateControlCbr, 8000); h.codec.maxKbps = 20000; h.codec.bufferSizeKB = 1000), 40},
      {"the buffer", HOST(h.SetRate(kRateControlCbr, 8000); h.codec.bufferSizeKB = 2500), 40 | kHigh},
      {"a tenth over the Main tier's buffer", HOST(h.SetRate(kRateControlCbr, 8000); h.codec.bufferSizeKB = 1650), 40},
      {"and a KB more", HOST(h.SetRate(kRateControlCbr, 8000); h.codec.bufferSizeKB = 1651), 40 | kHigh},
      {"two frames where the buffer holds less",
       HOST(h.SetFrameRate(1, 1000); h.SetRate(kRateControlCbr, 100); h.codec.bufferSizeKB = 1), 52 | kHigh},
      {"two frames where the buffer is unset", HOST(h.SetFrameRate(1, 1000); h.SetRate(kRateControlVbr, 100)),
       52 | kHigh},
      {"no level holds two frames", HOST(h.SetFrameRate(1, 10000); h.SetRate(kRateControlCbr, 100)), 0},
      {"a buffer beyond every level's",
       HOST(h.SetRate(kRateControlCbr, 8); h.codec.bufferSizeKB = h.codec.rateMultiplier = 1000), 0},
      {"the largest buffer",
       HOST(h.SetRate(kRateControlCbr, 8); h.codec.bufferSizeKB = 55000; h.codec.rateMultiplier = 2), 62 | kHigh},
      {"and a step of 7 above it",
       HOST(h.SetRate(kRateControlCbr, 8); h.codec.bufferSizeKB = 15715; h.codec.rateMultiplier = 7), 0},
      {"no buffer under constant QP", HOST(h.codec.bufferSizeKB = 65535), 40},
      {"no such level", HOST(h.codec.level = 45), 0},
      {"a tier alone", HOST(h.codec.level = kHigh), 0},
      {"too many slices", HOST(h.codec.sliceCount = 601), 0},
      {"small CTUs end below level 5", HOST(h.SetSize(3840, 2160); h.options.Log2MaxCuSize = 4), 0},
  };
  for (const auto& c : cases) {
    Host host;
    c.ask(host);
    EXPECT_EQ(SelectLevelTier(host.codec, host.options.Log2MaxCuSize), c.level) << c.name;
  }
}

// Beyond its MaxBR for the Main tier (H.265 Table A.6), a level needs the High tier.
TEST(Levels, TakeTheHighTierAboveTheMainTiersRate) {
  const struct {
    uint16_t level;
    uint32_t frameRate;  // one that the level's sample rate and compression ratio allow at the Main tier's rate
    int64_t mainTierKbps;
  } cases[] = {
      {40, 30, 12000}, {41, 60, 20000}, {50, 60, 25000},  {51, 60, 40000},
      {52, 60, 60000}, {60, 60, 60000}, {61, 60, 120000}, {62, 60, 240000},
  };
  for (const auto& c : cases) {
    // The tier changes at the exact limit, without the tenth: level 4 keeps the Main tier at 12000
    // kbps and takes High at 12001.
    for (const int64_t kbps : {c.mainTierKbps, c.mainTierKbps + 1}) {
      Host host;
      host.SetFrameRate(c.frameRate, 1);
      // With the level requested and sufficient, only the tier can differ in the answer.
      host.codec.level = c.level;
      host.codec.rateMultiplier = 1;
      // The record holds a rate as a 16-bit value times a multiplier, so this seeks the smallest
      // multiplier that divides the rate exactly and leaves a quotient that fits: 120001 becomes 7
      // x 17143. The loop has no other end, so a rate added to the table needs such a pair of
      // factors.
      while (kbps % host.codec.rateMultiplier != 0 || kbps / host.codec.rateMultiplier > UINT16_MAX) {
        ++host.codec.rateMultiplier;
      }
      host.codec.targetKbps = static_cast<uint16_t>(kbps / host.codec.rateMultiplier);
      EXPECT_EQ(SelectLevelTier(host.codec, 0), c.level | (kbps > c.mainTierKbps ? kHigh : 0)) << kbps << " kbps";
    }
  }
}

}  // namespace
}  // namespace H265Enc
