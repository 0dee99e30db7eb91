// The rates that Query, Init and Reset answer are those coded: as the host gave them, or else with the correction
// status. Each row names the values in kbps and KB, whatever multiplier a record holds them in.

#include <tuple>

#include "h265/src/encoder/codec.h"
#include "h265/src/params/check_config.h"
#include "shared/src/common_core.h"
#include "tests/params/host_settings.h"

namespace {

using H265Enc::Host;
using H265Enc::ZVXVideoENCODEH265;

constexpr auto kCorrected = ZVX_W_CONFIG_CORRECTED;

// Small pictures under rate control, with the rates of each row. Their thousandth of the raw rate is 1 kbps.
void SmallPictures(Host& host) {
  host.SetSize(64, 64);
  host.codec.targetUsage = 7;
  host.options.ThreadCount = 1;
}

// The delay, the target and the maximum of a record.
std::tuple<uint64_t, uint64_t, uint64_t> RatesOf(const zvxCodecConfig& codec) {
  const H265Enc::Rates rates = H265Enc::ScaledRates(codec);
  return {rates.initialDelay, rates.target, rates.maximum};
}

class Rates : public testing::Test {
 protected:
  std::tuple<uint64_t, uint64_t, uint64_t> InForce() {
    Host answer;
    EXPECT_EQ(codec_.GetVideoParams(&answer.config), ZVX_OK);
    return RatesOf(answer.codec);
  }

  CommonCORE core_{1, nullptr};
  ZVXVideoENCODEH265 codec_{core_};
};

// The encoder's multiplier is the smallest with which the largest value fits a field; its steps may move the others.
TEST_F(Rates, QueryAndInitCorrectARateThatTheMultiplierMoves) {
  const struct {
    const char* name;
    void (*ask)(Host&);
    std::tuple<uint64_t, uint64_t, uint64_t> coded;  // delay, target, maximum
  } cases[] = {
      // clang-format off
      {"a target of 27 kbps beside a maximum that takes steps of 14",
       HOST(h.SetRate(kRateControlVbr, 1); h.codec.maxKbps = 32592; h.codec.rateMultiplier = 27),
       {0, 14, 879984}},
      // As zvxenc refuses --delay above 110,000 KB, the encoder lowers it there, which takes steps of 2.
      {"a delay above every level's buffer",
       HOST(h.SetRate(kRateControlCbr, 1); h.codec.initialDelayKB = 40000; h.codec.rateMultiplier = 27),
       {110000, 26, 0}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host question, answer;
    SmallPictures(question);
    c.ask(question);
    EXPECT_EQ(ZVXVideoENCODEH265::Query(nullptr, &question.config, &answer.config), kCorrected);
    EXPECT_EQ(RatesOf(answer.codec), c.coded) << "as Query shows them";
    const zvxStatusCode init = codec_.Init(&question.config);
    EXPECT_EQ(init, kCorrected);
    if (init < ZVX_OK) continue;
    EXPECT_EQ(InForce(), c.coded);
    codec_.Close();
  }
}

// A stream in steps of 7, with the default buffer of two seconds: 109,998 KB.
void At439999Kbps(Host& host) {
  host.SetRate(kRateControlCbr, 62857);
  host.codec.rateMultiplier = 7;
}

// A Reset reads the rates that it sets in its own multiplier, and those that it leaves unset as they are in force.
TEST_F(Rates, ResetCodesTheRateThatItIsGivenOrSaysSo) {
  const struct {
    const char* name;
    void (*init)(Host&);
    void (*reset)(Host&);
    zvxStatusCode status;
    std::tuple<uint64_t, uint64_t, uint64_t> coded;  // delay, target, maximum
  } cases[] = {
      // clang-format off
      {"from 120,000 kbps down to 1", HOST(h.SetRate(kRateControlCbr, 60000); h.codec.rateMultiplier = 2),
       HOST(h.codec.targetKbps = 1), ZVX_OK, {0, 1, 0}},
      {"from 439,999 kbps down to 6", At439999Kbps, HOST(h.codec.targetKbps = 6), ZVX_OK, {0, 6, 0}},
      {"to 100 kbps on a stream in steps of 7", At439999Kbps, HOST(h.codec.targetKbps = 100), ZVX_OK, {0, 100, 0}},
      // The buffer in force, about 110,000 KB, takes steps of 2, so 1 kbps is at least one step.
      {"from 439,999 kbps down to 1", At439999Kbps, HOST(h.codec.targetKbps = 1), kCorrected, {0, 2, 0}},
      {"from 300,006 kbps up to 879,998 down to 10 up to 20",
       HOST(h.SetRate(kRateControlVbr, 21429); h.codec.maxKbps = 62857; h.codec.rateMultiplier = 14),
       HOST(h.codec.targetKbps = 10; h.codec.maxKbps = 20), ZVX_OK, {0, 10, 20}},
      // The buffer of 100,000 KB takes steps of 2, and 1 KB becomes one step.
      {"a delay below the steps in force",
       HOST(h.SetRate(kRateControlCbr, 50); h.codec.bufferSizeKB = 50000; h.codec.rateMultiplier = 2),
       HOST(h.codec.initialDelayKB = 1), kCorrected, {2, 100, 0}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host first, next;
    SmallPictures(first);
    c.init(first);
    ASSERT_EQ(codec_.Init(&first.config), ZVX_OK);
    next.SetSize(0, 0);
    next.SetFrameRate(0, 0);
    next.codec.rateControlMethod = 0;
    c.reset(next);
    EXPECT_EQ(codec_.Reset(&next.config), c.status);
    EXPECT_EQ(InForce(), c.coded);
    codec_.Close();
  }
}

}  // namespace
