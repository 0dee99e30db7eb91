#include "h265/src/rate/rate_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "h265/src/params/config_fields.h"
#include "tests/params/host_settings.h"

namespace H265Enc {
namespace {

constexpr int kFrameRate = 30;
constexpr int64_t kHeaderBits = 64;

zvxVideoConfig Config(uint16_t method, uint16_t kbps, uint16_t bufferKB, uint16_t maxKbps = 0) {
  zvxVideoConfig config{};
  zvxCodecConfig& codec = config.codec;
  codec.format.width = 1920;
  codec.format.height = 1088;
  codec.format.frameRateNumerator = kFrameRate;
  codec.format.frameRateDenominator = 1;
  codec.rateControlMethod = method;
  codec.targetKbps = kbps;
  codec.maxKbps = maxKbps;
  codec.bufferSizeKB = bufferKB;
  return config;
}

H265BRC Started(const zvxVideoConfig& config) {
  H265BRC brc;
  EXPECT_EQ(brc.Init(config), ZVX_OK);
  return brc;
}

// Stands in for the encoder: a frame's size halves every `halvingQps` QPs.
struct SyntheticFrame {
  uint16_t type;
  int poc;
  double bitsAtQp30;
  double halvingQps = 6;

  int64_t Bits(int qp) const {
    return kHeaderBits + 8 * std::llround(bitsAtQp30 / 8 * std::exp2((30 - qp) / halvingQps));
  }
};

// The frame loop's side. Returns the bits that the frame leaves in the stream: 0 when it is dropped.
int64_t Code(H265BRC& brc, const SyntheticFrame& frame) {
  constexpr int kEnoughPasses = 2 * 51;
  for (int pass = 0; pass < kEnoughPasses; ++pass) {
    const int qp = brc.GetQP(frame.type);
    EXPECT_TRUE(qp >= 1 && qp <= 51) << qp;
    const int64_t bits = frame.Bits(qp);
    const int answer = brc.PostPackFrame(frame.type, bits, kHeaderBits, pass > 0, frame.poc);
    if (answer == kBrcAccepted) return bits;
    if (answer == (kBrcTooLarge | kBrcQpExhausted)) return 0;
    if (answer == (kBrcTooSmall | kBrcQpExhausted)) {
      int64_t padded = 0;
      brc.GetMinMaxFrameSize(&padded, nullptr);
      padded = (padded + 7) / 8 * 8;
      EXPECT_EQ(brc.PostPackFrame(frame.type, padded, kHeaderBits + padded - bits, true, frame.poc), kBrcAccepted);
      return padded;
    }
  }
  ADD_FAILURE() << "the frame with POC " << frame.poc << " is coded again and again";
  return 0;
}

// In coding order: groups of an anchor and three B frames, in scenes whose complexity spans a factor of `spread`.
std::vector<SyntheticFrame> MakeClip(double usualBits, double spread, std::mt19937& random) {
  constexpr int kFrames = 1500;
  constexpr int kSceneLength = 100;
  const auto uniform = [&] { return random() % 1000 / 1000.0; };
  std::vector<SyntheticFrame> clip;
  double sceneBits = 0;
  for (int n = 0; n < kFrames; ++n) {
    const bool cut = n % kSceneLength == 0;
    if (cut) sceneBits = usualBits * std::pow(spread, uniform() - 0.5);
    const double bits = sceneBits * (0.8 + 0.4 * uniform());
    if (n % 4 != 0) {
      clip.push_back({kFrameTypeB, n - 1, bits / 2});
    } else {
      clip.push_back({cut ? kFrameTypeI : kFrameTypeP, n + 3, bits * (cut ? 8 : 2)});
    }
  }
  return clip;
}

struct Outcome {
  double kbps = 0;
  int dropped = 0;
};

// Codes the clip, and replays a decoder's buffer from nothing but the frame sizes.
Outcome CodeClip(const zvxVideoConfig& config, const std::vector<SyntheticFrame>& clip) {
  const zvxCodecConfig& codec = config.codec;
  const bool constantRate = codec.rateControlMethod == kRateControlCbr;
  const double capacity = 8000.0 * codec.bufferSizeKB;
  const double inflow = 1000.0 * std::max(codec.targetKbps, codec.maxKbps) / kFrameRate;
  double fullness = constantRate ? capacity / 2 : capacity;

  H265BRC brc = Started(config);
  Outcome outcome;
  for (const SyntheticFrame& frame : clip) {
    const int64_t bits = Code(brc, frame);
    outcome.dropped += bits == 0;
    outcome.kbps += bits / 1000.0 * kFrameRate / clip.size();
    EXPECT_LE(bits, fullness) << "underflow at POC " << frame.poc;
    fullness += inflow - bits;
    if (constantRate && outcome.dropped == 0) {
      EXPECT_LE(fullness, capacity) << "overflow at POC " << frame.poc;
    }
    fullness = std::min(fullness, capacity);
    if (testing::Test::HasFailure()) break;
  }
  return outcome;
}

TEST(RateControl, MeetsItsRateAndHoldsItsBuffer) {
  const zvxVideoConfig configs[] = {Config(kRateControlCbr, 4000, 1000), Config(kRateControlCbr, 4000, 100),
                                    Config(kRateControlCbr, 1000, 250),  Config(kRateControlVbr, 4000, 1000, 8000),
                                    Config(kRateControlVbr, 4000, 1000), Config(kRateControlVbr, 16000, 4000, 100)};
  std::mt19937 random(1);
  const std::vector<SyntheticFrame> clip = MakeClip(130000, 3, random);
  for (const zvxVideoConfig& config : configs) {
    SCOPED_TRACE(&config - configs);
    const Outcome outcome = CodeClip(config, clip);
    EXPECT_EQ(outcome.dropped, 0);
    EXPECT_NEAR(outcome.kbps / config.codec.targetKbps, 1,
                config.codec.rateControlMethod == kRateControlCbr ? 0.02 : 0.1);
  }
}

// Buffers from two frames up, scenes from still to noise, and sizes that hardly follow the QP or leap with it.
TEST(RateControl, AlwaysEndsAndNeverUnderflows) {
  std::mt19937 random(2);
  for (int round = 0; round < 120 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    std::vector<SyntheticFrame> clip = MakeClip(130000, 1e5, random);
    for (SyntheticFrame& frame : clip) frame.halvingQps = std::array{1, 3, 6, 30}[round % 4];
    CodeClip(Config(round % 3 ? kRateControlCbr : kRateControlVbr, 3840, 32 << random() % 6), clip);
  }
}

TEST(RateControl, StartsFromTheSamplesPerBit) {
  int chromaQp = 0;
  EXPECT_EQ(Started(Config(kRateControlCbr, 4000, 0)).GetQP(kFrameTypeI, &chromaQp), 31);
  EXPECT_EQ(chromaQp, 30);
}

TEST(RateControl, NeedsARateOfSomeBitsPerFrame) {
  zvxVideoConfig config = Config(kRateControlCbr, 0, 0);
  EXPECT_EQ(H265BRC().Init(config), ZVX_E_INVALID_CONFIG);
  config.codec.targetKbps = 1;
  config.codec.format.frameRateNumerator = 101;
  EXPECT_EQ(H265BRC().Init(config), ZVX_E_INVALID_CONFIG);
}

TEST(RateControl, TakesTheLargestFieldsWithoutWrapping) {
  zvxVideoConfig config = Config(kRateControlCbr, UINT16_MAX, UINT16_MAX);
  config.codec.rateMultiplier = UINT16_MAX;
  config.codec.format.frameRateDenominator = UINT32_MAX;
  H265BRC brc = Started(config);
  for (int poc = 0; poc < 10; ++poc) EXPECT_GT(Code(brc, {kFrameTypeP, poc, 1e6}), 0);
}

// A first frame is this many times as complex as the model's start, and a scene change beyond 20 of them; either way,
// above 10 the QPs rise.
TEST(RateControl, TellsAnOversizedFrameFromASceneChange) {
  constexpr int64_t kBudgetAt4000 = 133333, kBudgetAt3000 = 100000;
  const struct {
    uint16_t kbps;
    int64_t bits;
    int answer, qpP, qpB;
  } cases[] = {
      {4000, 3 * kBudgetAt4000, kBrcAccepted, 32, 35},
      {4000, 15 * kBudgetAt4000, kBrcTooLarge, 36, 37},
      {4000, 25 * kBudgetAt4000, kBrcTooLarge, 40, 40},
      // Only a new scene puts B frames at the anchors' QP.
      {3000, 20 * kBudgetAt3000 - 8, kBrcTooLarge, 41, 42},
      {3000, 20 * kBudgetAt3000 + 8, kBrcTooLarge, 41, 41},
  };
  for (const auto& c : cases) {
    H265BRC brc = Started(Config(kRateControlCbr, c.kbps, 0));
    EXPECT_EQ(brc.PostPackFrame(kFrameTypeI, c.bits, 0, false, 0), c.answer);
    EXPECT_EQ(std::pair(brc.GetQP(kFrameTypeP), brc.GetQP(kFrameTypeB)), std::pair(c.qpP, c.qpB)) << c.bits;
  }
}

// Frames that are each small enough, but together more than the buffer can keep up with, restart the model. Here a
// frame of 880000 bits leaves 2228000 in the buffer and a short average of 256000, whose limit the next frame passes
// above 658222 bits: a ninth of the fullness and eight ninths of the usual 100000.
TEST(RateControl, RestartsWhenTheShortAverageOutrunsTheBuffer) {
  const struct {
    int64_t bits;
    int answer, qpI, qpB;
  } cases[] = {{658222 - 800, kBrcAccepted, 36, 38}, {658222 + 800, kBrcTooLarge, 36, 36}};
  for (const auto& c : cases) {
    H265BRC brc = Started(Config(kRateControlVbr, 3000, 376, 3000));
    ASSERT_EQ(brc.PostPackFrame(kFrameTypeI, 880000, 0, false, 0), kBrcAccepted);
    EXPECT_EQ(brc.PostPackFrame(kFrameTypeI, c.bits, 0, false, 1), c.answer) << c.bits;
    EXPECT_EQ(std::pair(brc.GetQP(kFrameTypeI), brc.GetQP(kFrameTypeB)), std::pair(c.qpI, c.qpB)) << c.bits;
  }
}

// After a frame that leaves the buffer below 3/16 of its size or 12 frames, whichever is less, the QP rises by three
// times the log2 of 1.3 times the shortfall. Without the guard the QP would be 37, and 38 for B frames.
TEST(RateControl, RaisesTheQpAtOnceWhenTheBufferRunsLow) {
  const struct {
    uint16_t bufferKB, initialDelayKB;
    int64_t bits;
    int qpP, qpB;
  } cases[] = {
      {1250, 175, 299200, 37, 38},                              // 1200800 bits left of 12 frames' 1200000
      {1250, 175, 300800, 38, 42}, {400, 90, 219200, 37, 38},   // 600800 left of 3/16 of 3200000
      {400, 90, 220800, 38, 42},   {1250, 90, 200000, 40, 44},  // 620000 left: up by 3.99
      {1250, 90, 210000, 41, 46},                               // 610000 left: up by 4.06
      {1250, 50, 100000, 37, 38},                               // a frame of no more than the usual size
      {1250, 50, 100008, 42, 47},
  };
  for (const auto& c : cases) {
    zvxVideoConfig config = Config(kRateControlCbr, 3000, c.bufferKB);
    config.codec.initialDelayKB = c.initialDelayKB;
    H265BRC brc = Started(config);
    EXPECT_EQ(brc.PostPackFrame(kFrameTypeP, c.bits, 0, false, 0), kBrcAccepted);
    EXPECT_EQ(std::pair(brc.GetQP(kFrameTypeP), brc.GetQP(kFrameTypeB)), std::pair(c.qpP, c.qpB)) << c.bits;
  }
}

// A first frame of 15 (or 11) times the budget raises the QP from 34 to 39 (or 36); its second coding, by its size,
// gives the model an aim some steps away, and the QP goes about half the way there, by three steps at most. The aim
// also follows the average of 1/QP, which a frame coded at a higher QP moves a sixteenth of the way.
TEST(RateControl, StepsTowardsTheQpThatMeetsTheRate) {
  const struct {
    int firstBudgets;
    int64_t secondBits;
    int qpP;
  } cases[] = {
      {15, 65000, 36},   // aim 5 below
      {15, 191000, 37},  // 4 below
      {15, 315000, 37},  // 3 below
      {15, 440000, 38},  // 2 below
      {15, 564000, 38},  // 1 below
      {15, 608000, 38},  // 1 below; moved by an eighth, the average would aim at 39
      {15, 640000, 39},  // the same; moved by a 32nd, it would aim at 38
      {15, 689000, 39},  // the same
      {15, 814000, 40},  // 1 above
      {15, 938000, 40},  // 2 above
      {11, 711000, 38},  // 3 above
      {11, 836000, 38},  // 4 above
      {11, 949000, 39},  // 5 above
  };
  for (const auto& c : cases) {
    H265BRC brc = Started(Config(kRateControlCbr, 3000, 0));
    ASSERT_EQ(brc.PostPackFrame(kFrameTypeI, c.firstBudgets * 100000, 0, false, 0), kBrcTooLarge);
    EXPECT_EQ(brc.PostPackFrame(kFrameTypeI, c.secondBits, 0, true, 0), kBrcAccepted);
    EXPECT_EQ(brc.GetQP(kFrameTypeP), c.qpP) << c.secondBits;
  }
}

// A frame that breaks the buffer is coded again at the QP that brings it to 3/4 of the most that it may take, or 5/4
// of the least, with its overhead as it is. Each pair of cases lies on either side of a step of the QP.
TEST(RateControl, AimsInsideTheBufferWhenAFrameBreaksIt) {
  const struct {
    uint16_t initialDelayKB;  // 1 is raised to one frame, 100000 bits; 1000 fills the buffer of 8000000
    int64_t totalBits, overheadBits;
    int answer, qpI;
  } cases[] = {
      // 99999 the most, so 74999 to aim at: 68000 bits over the 42999 left of it step up by 3.97, 67000 over 41999 by
      // 4.04.
      {1, 100000, 32000, kBrcTooLarge, 37},
      {1, 100000, 33000, kBrcTooLarge, 38},
      // 99999 the least, so 124998 to aim at: 49000 bits step down by 8.11, 50000 by 7.93.
      {1000, 49000, 0, kBrcTooSmall, 25},
      {1000, 50000, 0, kBrcTooSmall, 26},
  };
  for (const auto& c : cases) {
    zvxVideoConfig config = Config(kRateControlCbr, 3000, 1000);
    config.codec.initialDelayKB = c.initialDelayKB;
    H265BRC brc = Started(config);
    ASSERT_EQ(brc.GetQP(kFrameTypeI), 34);
    EXPECT_EQ(brc.PostPackFrame(kFrameTypeI, c.totalBits, c.overheadBits, false, 0), c.answer) << c.totalBits;
    EXPECT_EQ(brc.GetQP(kFrameTypeI), c.qpI) << c.totalBits << ", " << c.overheadBits;
  }
}

TEST(RateControl, ADroppedFrameLeavesRoomForTheNext) {
  H265BRC brc = Started(Config(kRateControlCbr, 8000, 500));
  const SyntheticFrame stubborn{kFrameTypeI, 0, 2100000, 1e9};
  EXPECT_EQ(Code(brc, stubborn), 0);
  int64_t maxBits = 0;
  brc.GetMinMaxFrameSize(nullptr, &maxBits);
  EXPECT_EQ(maxBits, 2000000 - 1);
  EXPECT_GT(Code(brc, stubborn), 0);
}

// The bucket keeps two bits from either end, for a decoder that rounds the fractions of a bit otherwise. Here 800.25
// bits wait before the frame, 300.25 more come in by the next one, and it holds 999.
// A delay below one frame is raised to a whole frame, as rate control counts it, in whole KB at the multiplier: what
// GetVideoParams answers is what the buffer holds at the start.
TEST(RateControl, StartsWithTheDelayThatInitReports) {
  const struct {
    const char* name;
    void (*ask)(Host&);
    int64_t delayKB;
  } cases[] = {
      {"a frame of 41,667 bits", HOST(h.SetFrameRate(119999, 1000); h.SetRate(kRateControlCbr, 5000)), 6},
      {"the same in steps of 2",
       HOST(h.SetFrameRate(119999, 1000); h.SetRate(kRateControlCbr, 2500); h.codec.rateMultiplier = 2;
            h.codec.bufferSizeKB = 50000),
       6},
      {"a frame of 33,333 bits in steps of 2",
       HOST(h.SetFrameRate(119999, 1000); h.SetRate(kRateControlVbr, 2000); h.codec.rateMultiplier = 2;
            h.codec.bufferSizeKB = 50000),
       6},
  };
  for (const auto& c : cases) {
    Host host;
    c.ask(host);
    host.codec.initialDelayKB = 1;
    const Initialised init(host);
    ASSERT_GE(init.status, ZVX_OK) << c.name;
    zvxVideoConfig reported{};
    ASSERT_EQ(ReportSettings(init.settings, reported), ZVX_OK) << c.name;
    const zvxCodecConfig& codec = reported.codec;
    EXPECT_EQ(RateMultiplier(codec) * codec.initialDelayKB, c.delayKB) << c.name;

    H265BRC brc = Started(init.settings.config);
    brc.PostPackFrame(kFrameTypeI, kHeaderBits, kHeaderBits, false, 0);
    int64_t largestFirstFrame = 0;
    brc.GetMinMaxFrameSize(nullptr, &largestFirstFrame);
    EXPECT_EQ(largestFirstFrame + 1, kBitsPerByte * 1000 * RateMultiplier(codec) * codec.initialDelayKB) << c.name;
  }
}

TEST(LeakyBucket, KeepsTwoBitsFromEitherEnd) {
  using enum LeakyBucket::Fit;
  LeakyBucket bucket(1000, 600, 300.25, /*variableRate=*/false);
  ASSERT_EQ(bucket.TakeFrame(100), kFits);
  bucket.StartFrame();
  EXPECT_EQ(bucket.MinFrameBits(), 102);
  const struct {
    int64_t bits;
    LeakyBucket::Fit fit;
  } cases[] = {
      {798, kFits},      // leaves 2.25 bits
      {799, kTooLarge},  // would leave 1.25
      {102, kFits},      // fills it to 998.5
      {101, kTooSmall},  // would fill it to 999.5
  };
  for (const auto& c : cases) EXPECT_EQ(bucket.TakeFrame(c.bits), c.fit) << c.bits;
}

}  // namespace
}  // namespace H265Enc
