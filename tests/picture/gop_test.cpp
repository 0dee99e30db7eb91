// Frame types, coding order, QPs and time stamps.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/picture/gop_run.h"
#include "zvx/video_config.h"

namespace H265Enc {
namespace {

// Types with display indices: D an IDR frame, b a B frame that is no reference, and < a leading picture.
std::string CodingOrder(const GopRun& run) {
  std::string text;
  for (const auto& [frame, slice, listPocs, lists] : run.coded) {
    const char type = frame.idr ? 'D' : frame.type == kFrameTypeI ? 'I' : !frame.IsB() ? 'P' : "bB"[frame.shortTermRef];
    text += (text.empty() ? "" : " ") + (type + std::to_string(frame.DisplayIndex())) + (frame.poc < 0 ? "<" : "");
  }
  return text;
}

TEST(Gop, CodingOrder) {
  const struct {
    GopSettings gop;
    int frames;
    const char* order;
    std::set<int> failingAttempts = {};
  } cases[] = {
      {{.size = 1}, 3, "D0 D1 D2"},
      {{.size = 2, .idrInterval = 1}, 6, "D0 P1 I2 P3 D4 P5"},
      {{.size = 8, .distance = 4, .idrInterval = 1}, 11, "D0 P4 b1 b2 b3 I8 b5 b6 b7 P10 b9"},
      {{.size = 8, .distance = 4}, 9, "D0 P4 b1 b2 b3 P7 b5 b6 D8"},
      {{.size = 8, .distance = 4, .flags = kGopClosed, .idrInterval = 1}, 9, "D0 P4 b1 b2 b3 P7 b5 b6 I8"},
      {{.size = 8, .distance = 4, .flags = kGopFixedPattern}, 11, "D0 P4 b1 b2 b3 D8 b5< b6< b7< b9 b10"},
      // Several IDR frames wait at once, and each takes only its own leading pictures.
      {{.size = 3, .distance = 3, .flags = kGopFixedPattern, .lookAhead = true}, 7, "D0 D3 b1< b2< D6 b4< b5<"},
      {{.distance = 8, .pyramid = true}, 9, "D0 P8 B4 B2 b1 b3 B6 b5 b7"},
      {{.distance = 8, .pyramid = true}, 6, "D0 P4 B2 b1 b3 P5"},
      {{.size = 8, .distance = 8, .pyramid = true}, 9, "D0 P4 B2 b1 b3 P6 b5 P7 D8"},
      {{.size = 8, .distance = 4, .pyramid = true, .lookAhead = true}, 13, "D0 P4 B2 b1 b3 P6 b5 P7 D8 P12 B10 b9 b11"},
      // Frames that fail.
      {{}, 4, "D2 P3", {0, 1}},
      {{.distance = 3}, 7, "D1 P3 b2 P6 b4 b5", {0}},
      {{.distance = 3}, 7, "D0 P1 P2 P6 b4 b5", {1}},
      {{.distance = 3}, 7, "D0 P3 b2 P6 b4 b5", {2}},
      {{.distance = 8, .pyramid = true}, 9, "D0 P8 P1 P2 P3 B6 b5 b7", {2}},
      {{.size = 3, .distance = 3, .flags = kGopFixedPattern}, 7, "D0 D1 P2 D6 b4< b5<", {1}},
  };
  for (const auto& c : cases) {
    const GopRun run(c.gop, c.frames, [&](int attempt) { return c.failingAttempts.contains(attempt); });
    EXPECT_EQ(CodingOrder(run), c.order) << c.gop;
  }
}

TEST(Gop, QpOffsetsFollowTheCycleAndThePyramidAndStayInRange) {
  const auto qps = [](const GopRun& run) {
    std::vector<int> values;
    for (const CodedPicture& picture : run.coded) values.push_back(picture.slice.qp);
    return values;
  };
  EXPECT_EQ(qps(GopRun({}, 7)), (std::vector{30, 32, 31, 32, 30, 32, 31}));
  EXPECT_EQ(qps(GopRun({.references = 1}, 3)), (std::vector{30, 30, 30}));
  GopRun pyramid({.distance = 8, .pyramid = true}, 9);
  EXPECT_EQ(qps(pyramid), (std::vector{30, 30, 31, 32, 33, 33, 32, 33, 33}));
  pyramid.params.qpB = 50;
  EXPECT_EQ(ConstantFrameQp(pyramid.params, pyramid.At(1).frame), 51);
}

TEST(Gop, UnsetTimeStampsContinueFromThePreviousFrame) {
  H265EncoderParams params = GopRun({}, 0).params;
  params.frameRateNum = 24000;
  params.frameRateDen = 1001;
  GopPattern pattern(params);
  constexpr uint64_t kUnset = UINT64_MAX;
  const std::pair<uint64_t, uint64_t> stamps[] = {{kUnset, 0},    {kUnset, 3753},           {100, 100},
                                                  {kUnset, 3853}, {kUnset - 1, kUnset - 1}, {kUnset, kUnset}};
  for (const auto& [given, expected] : stamps) EXPECT_EQ(pattern.Next(given).timeStamp, expected);
}

}  // namespace
}  // namespace H265Enc
