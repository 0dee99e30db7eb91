// Whole runs of the stand-in host with the echo codec: every frame must come back, intact and in order.
#include <thread>

#include "host/encoder.h"
#include "tests/framework/echo_codec.h"
#include "tests/framework/support.h"
#include "tests/support/video_memory.h"

namespace {

// The sum wraps modulo 256: frame 10, row 2, column 5 gives 310 + 14 + 5 = 329, stored as 73. As
// 31 is odd, a pattern comes back only after 256 frames, so neighbouring frames that were swapped
// would not compare equal.
uint8_t Sample(uint64_t frame, int row, int column) { return static_cast<uint8_t>(frame * 31 + row * 7 + column); }

zvxStatusCode EncodeFrame(Host::Encoder& encoder, uint64_t frame) {
  const zvxFrameFormat format = encoder.Params().codec.format;
  return encoder.Encode(frame, [&](const zvxSurfaceData& planes) {
    // Luma rows come first, then half as many rows of interleaved chroma. With a height of 16 the
    // loop makes 24 rows, and rows 16 to 23 land in rows 0 to 7 of the uv plane.
    for (int row = 0; row < format.height * 3 / 2; ++row) {
      uint8_t* samples =
          row < format.height ? planes.y + row * planes.Pitch() : planes.uv + (row - format.height) * planes.Pitch();
      // Rows start a pitch apart but are filled only up to the width, so padding is left alone and
      // ExpectEcho can expect tightly packed bytes.
      for (int column = 0; column < format.width; ++column) samples[column] = Sample(frame, row, column);
    }
  });
}

// A failing ASSERT leaves this helper alone, and the calling test goes on. Drain has to come
// before TakePackets, or frames still in flight would be missing from the count.
void ExpectEcho(Host::Encoder& encoder, uint64_t firstFrame, size_t frameCount) {
  for (size_t i = 0; i < frameCount; ++i) ASSERT_EQ(EncodeFrame(encoder, firstFrame + i), ZVX_OK);
  ASSERT_EQ(encoder.Drain(), ZVX_OK);

  const zvxFrameFormat format = encoder.Params().codec.format;
  const std::vector<Host::Packet> packets = encoder.TakePackets();
  ASSERT_EQ(packets.size(), frameCount);
  for (uint64_t frame = firstFrame; const Host::Packet& packet : packets) {
    std::vector<uint8_t> expected(format.width * format.height * 3 / 2);
    // The flat index is turned back into a position: at width 48, byte 100 is row 2, column 4.
    // This must run before the time stamp check below, which is what advances the frame number.
    for (int i = 0; i < std::ssize(expected); ++i) expected[i] = Sample(frame, i / format.width, i % format.width);
    EXPECT_EQ(packet.timeStamp, frame++);
    ASSERT_EQ(packet.bytes, expected);
  }
}

zvxVideoConfig Pipeline(uint16_t ioPattern, uint16_t gopRefDistance, uint16_t asyncDepth) {
  zvxVideoConfig config = Config(ioPattern);
  config.codec.gopRefDistance = gopRefDistance;
  config.asyncDepth = asyncDepth;
  return config;
}

constexpr struct Input {
  uint16_t ioPattern;
  uint16_t opaqueType;
} kInputs[] = {{kIoSystemMemoryInput, 0},
               {kIoVideoMemoryInput, 0},
               {kIoOpaqueInput, Host::kOpaqueSystemMemory},
               {kIoOpaqueInput, Host::kOpaqueVideoMemory}};

class StandInHost : public testing::Test {
 protected:
  static constexpr uint32_t kThreads = 3;

  StandInHost() { session.SetFrameAllocator(video.Callbacks()); }
  // This body runs while both members still exist, so encoders must already have given back their
  // memory and locks. They are locals of the test bodies and are gone by then.
  ~StandInHost() override {
    EXPECT_EQ(video.AllocationCount(), 0u);
    EXPECT_EQ(video.LockedCount(), 0);
  }

  // Declared before the session, and so destroyed after it, because the session holds callbacks
  // into this object.
  VideoMemory video;
  Host::Session session{Host::LibraryBesideProgram("zvxecho"), kThreads};
};

TEST_F(StandInHost, CarriesEveryKindOfInputThroughInitAndReset) {
  for (const Input& input : kInputs) {
    SCOPED_TRACE(&input - kInputs);
    Host::Encoder encoder(session, input.opaqueType);
    EXPECT_EQ(EncodeFrame(encoder, 0), ZVX_E_NOT_INITIALIZED);
    ASSERT_EQ(encoder.Init(Pipeline(input.ioPattern, 1, 0)), ZVX_OK);
    ExpectEcho(encoder, 0, 5);

    // The Reset changes the picture size, the reference distance and the depth together. Two
    // frames are fewer than the new depth of 6, thirty are far more, and the second run also shows
    // that encoding goes on after a Drain.
    zvxVideoConfig deeper = Pipeline(input.ioPattern, 4, 6);
    deeper.codec.format = Format(48, 16);
    ASSERT_EQ(encoder.Reset(deeper), ZVX_OK);
    ExpectEcho(encoder, 100, 2);
    ExpectEcho(encoder, 200, 30);
    EXPECT_EQ(encoder.Close(), ZVX_OK);
  }
}

TEST_F(StandInHost, RunsSeveralEncodersOnOneSessionAtOnce) {
  // The jthread destructors join at the end of the test body, before the fixture checks its
  // counts.
  std::vector<std::jthread> applications;
  for (const Input& input : kInputs) {
    applications.emplace_back([&] {
      Host::Encoder encoder(session, input.opaqueType);
      ASSERT_EQ(encoder.Init(Pipeline(input.ioPattern, 3, 4)), ZVX_OK);
      // The inputs use frames 0 to 299, 300 to 599 and so on, so a packet that strayed to another
      // encoder would show a foreign time stamp.
      ExpectEcho(encoder, (&input - kInputs) * 300, 300);
    });
  }
}

TEST_F(StandInHost, ReportsAFailedFrameAndCanStartAgain) {
  Host::Encoder encoder(session);
  EXPECT_EQ(encoder.Init(Config(0)), ZVX_E_INVALID_CONFIG);
  const zvxVideoConfig config = Pipeline(kIoSystemMemoryInput, 1, 4);
  ASSERT_EQ(encoder.Init(config), ZVX_OK);
  EXPECT_EQ(EncodeFrame(encoder, 0), ZVX_OK);
  // The failure does not show here, since the codec runs later; it appears as a packet with no
  // bytes, which keeps its place between its neighbours.
  EXPECT_EQ(EncodeFrame(encoder, kEchoFailingTimeStamp), ZVX_OK);
  EXPECT_EQ(EncodeFrame(encoder, 1), ZVX_OK);
  EXPECT_EQ(encoder.Drain(), ZVX_OK);
  const std::vector<Host::Packet> packets = encoder.TakePackets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_TRUE(!packets[0].bytes.empty() && packets[1].bytes.empty() && !packets[2].bytes.empty());

  // A Reset waits for the frames in flight, and one that is dropped does not stop it.
  EXPECT_EQ(EncodeFrame(encoder, kEchoFailingTimeStamp), ZVX_OK);
  ASSERT_EQ(encoder.Reset(config), ZVX_OK);
  EXPECT_EQ(encoder.TakePackets().size(), 1u);
  ExpectEcho(encoder, 0, 10);
}

TEST(StandInHostSession, RefusesAMissingLibrary) {
  EXPECT_THROW(Host::Session(Host::LibraryBesideProgram("absent")), Host::Error);
}

}  // namespace
