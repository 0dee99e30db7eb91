// Encoders that share a host's session or a processor, and records that share an address.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "h265/src/params/config_fields.h"
#include "host/surface_pool.h"
#include "tests/support/encoded_stream.h"
#include "tests/support/one_processor.h"

namespace {

void ExpectSameStream(const EncodedStream& stream, const EncodedStream& reference, int frames) {
  EXPECT_EQ(stream.failure, ZVX_OK);
  EXPECT_EQ(std::ssize(stream.packets), frames);
  EXPECT_TRUE(stream.bytes == reference.bytes);
  EXPECT_TRUE(stream.dump == reference.dump);
}

TEST(SharedSession, FourEncodersGiveTheSameBytesAsEachAlone) {
  const StreamCase cases[] = {
      StreamCase("size=128x96 frames=12 async=4 usage=7 dist=4 ThreadCount=3 GpuPreAnalysis=on"),
      StreamCase("size=96x64 frames=12 async=3 usage=6 dist=1 cbr=200 ThreadCount=2 io=4"),
      StreamCase("size=96x96 frames=12 async=5 usage=7 dist=2 slices=3 ThreadCount=4 Log2MaxCuSize=4 io=4"),
      StreamCase("size=64x48 frames=12 async=2 usage=4 dist=3 gop=6 GpuPreAnalysis=on"),
  };
  constexpr uint32_t kHostThreads = 4;
  Host::Session session(Host::LibraryBesideProgram(), kHostThreads);
  std::vector<std::future<EncodedStream>> together;
  for (const StreamCase& c : cases)
    together.push_back(std::async(std::launch::async, [&] { return Encode(c, session); }));
  for (const auto& stream : together) stream.wait();

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ExpectSameStream(together[i].get(), Encode(cases[i]), cases[i].frames);
  }
}

TEST(SharedProcessor, EightCodingThreadsFinish) {
  // With one slice the workers claim single CTUs, and with more they claim rows.
  for (const std::string slices : {"1", "2"}) {
    const StreamCase c("size=256x144 frames=4 usage=7 Log2MaxCuSize=4 ThreadCount=8 hostThreads=8 slices=" + slices);
    const EncodedStream unconfined = Encode(c);
    ASSERT_EQ(unconfined.codec.threadCount, 8);
    const OneProcessor confinement;
    ExpectSameStream(Encode(c), unconfined, c.frames);
  }
}

// Submits one frame at a time into an output buffer with just the room that the encoder asks for, and executes and
// frees each task before the next submission.
class CarefulHost {
 public:
  CarefulHost(Host::Session& session, StreamCase streamCase) : plugin_(session) {
    zvxExtBufferHeader* options = &streamCase.options.header;
    streamCase.config.ext = {&options, 1, 0};
    EXPECT_EQ(plugin_.Init(&streamCase.config), ZVX_OK);
    EXPECT_EQ(plugin_.GetVideoParams(&params_), ZVX_OK);
    zvxFrameRequest request{};
    EXPECT_EQ(plugin_.QueryIOSurf(&params_, &request), ZVX_OK);
    pool_.emplace(session.Core(), request);
    output_.resize(H265Enc::BufferBytes(params_.codec));
  }

  // The status of the submission or its task, and the bytes written. The settings must hold no frame back.
  std::pair<zvxStatusCode, Bytes> Code(int frame, const Clip& clip) {
    zvxSurface* const surface = pool_->FindFree();
    EXPECT_NE(surface, nullptr);
    if (!surface) return {ZVX_E_NULL_POINTER, {}};
    EXPECT_EQ(pool_->Write(*surface, [&](const zvxSurfaceData& planes) { clip.Write(frame, planes); }), ZVX_OK);
    surface->data.timeStamp = TimeStampOf(params_.codec.format, frame);
    zvxBitstreamBuffer bitstream{};
    bitstream.data = output_.data();
    bitstream.capacity = static_cast<uint32_t>(output_.size());
    zvxSyncHandle task = 0;
    zvxStatusCode status = plugin_.SubmitFrame(nullptr, surface, &bitstream, &task);
    if (status == ZVX_OK) status = plugin_.ExecuteTask(task);
    return {status, Bytes(output_.begin(), output_.begin() + bitstream.dataLength)};
  }

 private:
  Host::Plugin plugin_;
  zvxVideoConfig params_{};
  std::optional<Host::SurfacePool> pool_;
  Bytes output_;
};

// A frame that does not fit is a status that a host is told it may meet, and a stream that runs for days meets it
// thousands of times. Each period here starts at an IDR frame, and of its frames only the first and the tenth fit.
TEST(SharedSession, ThousandsOfFramesThatDoNotFitUseNothingUp) {
  constexpr int kPeriod = 16, kPeriods = 216;  // 3,024 failed tasks
  const StreamCase c("size=32x32 usage=7 dist=1 gop=16 qp=0 buffer=1 noise=1 speed=0");
  const Clip noise{.width = 32, .height = 32, .noise = 256};
  Host::Session session(Host::LibraryBesideProgram(), 2);
  CarefulHost host(session, c);
  std::vector<Bytes> period, expected;
  for (int frame = 0; frame < kPeriod * kPeriods; ++frame) {
    const bool fits = frame % kPeriod == 0 || frame % kPeriod == 9;
    const auto [status, bytes] = host.Code(frame, fits ? c.clip : noise);
    ASSERT_EQ(status, fits ? ZVX_OK : ZVX_E_BUFFER_TOO_SMALL) << "frame " << frame;
    ASSERT_EQ(bytes.empty(), !fits) << "frame " << frame;
    if (fits) period.push_back(bytes);
    if (frame % kPeriod != kPeriod - 1) continue;
    // The first period alone has the VPS.
    if (frame / kPeriod == 1) expected = period;
    EXPECT_TRUE(frame / kPeriod <= 1 || period == expected) << "frame " << frame;
    period.clear();
  }

  // Another encoder codes as it would on a session of its own.
  const auto codeTenFrames = [&c](Host::Session& on) {
    CarefulHost other(on, c);
    std::vector<Bytes> packets;
    for (int frame = 0; frame < 10; ++frame) {
      const auto [status, bytes] = other.Code(frame, c.clip);
      EXPECT_EQ(status, ZVX_OK) << "frame " << frame;
      packets.push_back(bytes);
    }
    return packets;
  };
  Host::Session ownSession(Host::LibraryBesideProgram(), 2);
  EXPECT_TRUE(codeTenFrames(session) == codeTenFrames(ownSession));
}

// The scheduler knows a task's inputs and outputs by their addresses, and a host's heap hands those out again.
class SharedAddress : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plugin_->Init(&case_.config), ZVX_OK); }

  zvxSyncHandle Submit(zvxSurface& surface, zvxBitstreamBuffer& bitstream, uint32_t fourCC = kFourCCNv12) {
    surface.format = case_.config.codec.format;
    surface.format.fourCC = fourCC;
    surface.data.y = surface.data.uv = samples_.data();
    surface.data.SetPitch(surface.format.width);
    bitstream.data = output_.data();
    bitstream.capacity = static_cast<uint32_t>(output_.size());
    zvxSyncHandle task = 0;
    EXPECT_EQ(plugin_->SubmitFrame(nullptr, &surface, &bitstream, &task), ZVX_OK);
    return task;
  }

  // Only the task looks at a surface's FourCC.
  zvxSyncHandle SubmitFailingFrame() { return Submit(surface_, record_.emplace<zvxBitstreamBuffer>(), kFourCCYv12); }

  void ExpectASurfaceAtTheAddressIsCoded() {
    zvxBitstreamBuffer bitstream{};
    EXPECT_EQ(plugin_->ExecuteTask(Submit(record_.emplace<zvxSurface>(), bitstream)), ZVX_OK);
    EXPECT_GT(bitstream.dataLength, 0u);
  }

  StreamCase case_{"size=16x16 usage=7 dist=1"};
  Bytes samples_ = Bytes(16 * 16);
  Bytes output_ = Bytes(100'000);
  zvxSurface surface_{};
  std::variant<zvxBitstreamBuffer, zvxSurface> record_;
  Host::Session session_;
  std::optional<Host::Plugin> plugin_{session_};
};

TEST_F(SharedAddress, AFailedRecordCanBeSubmittedAgainOrBecomeASurface) {
  EXPECT_EQ(plugin_->ExecuteTask(SubmitFailingFrame()), ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(plugin_->ExecuteTask(Submit(surface_, std::get<zvxBitstreamBuffer>(record_))), ZVX_OK);
  ExpectASurfaceAtTheAddressIsCoded();
}

TEST_F(SharedAddress, AFailureThatNobodyWaitedForEndsWithItsEncoder) {
  SubmitFailingFrame();
  plugin_.emplace(session_);
  ASSERT_EQ(plugin_->Init(&case_.config), ZVX_OK);
  ExpectASurfaceAtTheAddressIsCoded();
}

}  // namespace
