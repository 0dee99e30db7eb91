// Walks a failing allocation through an encoder's whole life: creation, Init, Reset, the frames, the drain and the
// closing. The host's scheduler and core allocate on the encoder's behalf, and fail in their turn too.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "plugin/answered_failures.h"
#include "shared/os/library.h"
#include "tests/faults/failing_heap.h"
#include "tests/support/decoder.h"
#include "tests/support/encoded_stream.h"
#include "tests/support/one_processor.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/video_memory.h"
#include "zvx/plugin.h"

namespace {

const std::filesystem::path kLibrary = Host::LibraryBesideProgram("zvxfaulty");

// An application that carries on after a failure. Unlike Host::Encoder it allocates nothing inside `Expose`.
class Application {
 public:
  Application(const StreamCase& streamCase, const std::filesystem::path& dumpFile)
      : case_(streamCase), dumpFile_(dumpFile), session_(kLibrary, streamCase.hostThreads) {
    session_.SetFrameAllocator(video_.Callbacks());
    MakeSurfaces();
  }

  void Run(int64_t failingIndex, Shortage shortage) {
    const FailingHeap heap(failingIndex, shortage);
    // A failed Init keeps nothing and a failed Reset at worst closes the encoder, so each is worth a second try.
    constexpr zvxStatusCode kStillOpen = ZVX_E_INCONSISTENT;  // Init's answer when the Reset kept the encoder
    const bool started = (Create() || Create()) && (Configure(&Host::Plugin::Init) || Configure(&Host::Plugin::Init)) &&
                         (Configure(&Host::Plugin::Reset) || Configure(&Host::Plugin::Init, kStillOpen) ||
                          Configure(&Host::Plugin::Reset));
    if (started) CodeFrames();
    EXPECT_TRUE(started || shortage == Shortage::kForGood);
    FailingHeap::Expose([&] { plugin_.reset(); });
    ExpectSurfacesFree();
    EXPECT_EQ(video_.LockedCount(), 0);
    EXPECT_EQ(video_.AllocationCount(), case_.config.ioPattern == kIoVideoMemoryInput);
  }

  const Bytes& Stream() const { return stream_; }

  void ExpectSoundStream(Shortage shortage, const Bytes& undisturbed) const {
    if (failures_ == 0) {
      EXPECT_TRUE(stream_ == undisturbed) << "the stream changed without a status";
    } else if (shortage == Shortage::kOnce) {
      // The one failure costs at most the frame of its own task and fails no other: the tasks behind it code their
      // frames. A held frame's failure is reported by the next task with a handle, whose own frame comes out later.
      EXPECT_GE(framesOut_, case_.frames - 1);
      EXPECT_EQ(CheckAgainstDecoder(stream_, ReadBytes(dumpFile_)), framesOut_);
    }
  }

 private:
  static constexpr uint32_t kOutputBytes = 100'000;

  struct Submission {
    Bytes bytes = Bytes(kOutputBytes);
    zvxBitstreamBuffer bitstream{};
    zvxSyncHandle task = 0;
  };

  bool IsOpaque() const { return case_.config.ioPattern == kIoOpaqueInput; }

  void MakeSurfaces() {
    const uint16_t type = IsOpaque()                                      ? kMemoryOpaque
                          : case_.config.ioPattern == kIoVideoMemoryInput ? kMemoryExternal | kMemoryVideo
                                                                          : kMemorySystem;
    const auto count = static_cast<uint16_t>(case_.frames);
    pool_.emplace(session_.Core(),
                  zvxFrameRequest{
                      {}, case_.config.codec.format, static_cast<uint16_t>(type | kMemoryForEncoder), count, count, 0});
    opaque_ = pool_->DescribeOpaque(Host::kOpaqueSystemMemory);
  }

  // Counts a failure. It names memory as its cause or follows from an earlier one, or it is `also`, which the call
  // may answer in its own terms. The GPU runtime fails in its own terms too.
  bool Succeeds(zvxStatusCode status, zvxStatusCode also = ZVX_OK) {
    failures_ += status < ZVX_OK;
    EXPECT_TRUE(status >= ZVX_OK || FailingHeap::HasFailed()) << "status " << status;
    const bool named = status == ZVX_E_OUT_OF_MEMORY || status == ZVX_E_ABORTED || status == ZVX_E_NOT_INITIALIZED;
    EXPECT_TRUE(status >= ZVX_OK || named || status == also || case_.options.GpuPreAnalysis == kOptionOn)
        << "status " << status;
    return status >= ZVX_OK;
  }

  bool Create() try {
    FailingHeap::Expose([&] { plugin_.emplace(session_); });
    return true;
  } catch (const Host::Error& error) {
    if (error.Status() == ZVX_E_OUT_OF_MEMORY) {
      EXPECT_PRED_FORMAT2(testing::IsSubstring, "not enough memory", error.what());
    }
    // The scheduler's system objects fail as refused by the system.
    return Succeeds(error.Status(), ZVX_E_FAILED);
  } catch (const std::bad_alloc&) {  // no memory even for the host's message
    return Succeeds(ZVX_E_OUT_OF_MEMORY);
  }

  bool Configure(zvxStatusCode (Host::Plugin::*configure)(zvxVideoConfig*), zvxStatusCode also = ZVX_OK) {
    zvxExtDumpFileNames dump = DumpBuffer(dumpFile_);
    zvxExtBufferHeader* buffers[] = {&case_.options.header, &dump.header, &opaque_.header};
    zvxVideoConfig config = case_.config;
    config.ext = {buffers, static_cast<uint16_t>(std::size(buffers) - !IsOpaque()), 0};
    return Succeeds(FailingHeap::Expose([&] { return (*plugin_.*configure)(&config); }), also);
  }

  void CodeFrames() {
    for (int frame = 0; frame < case_.frames; ++frame) {
      zvxSurface& surface = *opaque_.surfaces[frame];
      EXPECT_EQ(pool_->Write(surface, [&](const zvxSurfaceData& planes) { case_.clip.Write(frame, planes); }), ZVX_OK);
      Submit(&surface);
      if (inFlight_.size() >= case_.config.asyncDepth) FinishOldest();
    }
    while (!inFlight_.empty()) FinishOldest();
    // Bounded, because without memory every submission fails.
    for (int drains = 0; drains <= case_.frames && Submit(nullptr) != ZVX_E_NEED_MORE_INPUT; ++drains) FinishOldest();
  }

  zvxStatusCode Submit(zvxSurface* surface) {
    Submission& next = inFlight_.emplace_back();
    next.bitstream.data = next.bytes.data();
    next.bitstream.capacity = kOutputBytes;
    const zvxStatusCode status =
        FailingHeap::Expose([&] { return plugin_->SubmitFrame(nullptr, surface, &next.bitstream, &next.task); });
    if (status == ZVX_E_NEED_MORE_INPUT || !Succeeds(status)) inFlight_.pop_back();
    return status;
  }

  void FinishOldest() {
    if (inFlight_.empty()) return;
    const Submission& oldest = inFlight_.front();
    const bool succeeded = Succeeds(FailingHeap::Expose([&] { return plugin_->ExecuteTask(oldest.task); }));
    EXPECT_TRUE(succeeded || oldest.bitstream.dataLength == 0);
    framesOut_ += oldest.bitstream.dataLength > 0;
    stream_.insert(stream_.end(), oldest.bytes.begin(), oldest.bytes.begin() + oldest.bitstream.dataLength);
    inFlight_.pop_front();
  }

  void ExpectSurfacesFree() const {
    for (zvxSurface* surface : std::span(opaque_.surfaces, opaque_.surfaceCount)) {
      EXPECT_EQ(surface->data.lockCount, 0);
      EXPECT_EQ(session_.Core().GetInternalSurface(surface, kSearchJoinedCores), nullptr);
    }
  }

  StreamCase case_;
  const std::filesystem::path dumpFile_;
  VideoMemory video_;
  Host::Session session_;
  std::optional<Host::SurfacePool> pool_;
  zvxExtOpaqueSurfaces opaque_{};  // lists the surfaces, also where they are not opaque
  std::deque<Submission> inFlight_;
  std::optional<Host::Plugin> plugin_;
  Bytes stream_;
  int framesOut_ = 0;
  int failures_ = 0;
};

struct Life {
  const char* settings;
  int stride = 1;  // between the failing indices

  friend std::ostream& operator<<(std::ostream& out, const Life& life) { return out << life.settings; }
};

// io=1 is video memory and io=4 opaque input. The GPU runtime makes some 2,500 allocations, mostly alike.
constexpr Life kLives[] = {
    {"size=32x32 usage=7 frames=7 async=1 gop=4 dist=4 BPyramid=on Sao=on"},
    {"size=48x32 usage=7 frames=8 async=2 io=1 dist=2 noise=256 qp=4 slices=2 Log2MaxCuSize=4 ThreadCount=2"},
    {"size=32x16 usage=7 frames=4 async=1 io=4 dist=3 cbr=40"},
    {"size=16x16 usage=7 frames=3 async=1 dist=1 GpuPreAnalysis=on", 17},
};

class FailingAllocation : public testing::TestWithParam<Life> {
 protected:
  // False when the life had fewer allocations.
  bool LiveThrough(int64_t failingIndex, Shortage shortage) {
    Application application(case_, folder_ / "dump.yuv");
    application.Run(failingIndex, shortage);
    if (!undisturbed_) undisturbed_ = application.Stream();
    application.ExpectSoundStream(shortage, *undisturbed_);
    return FailingHeap::HasFailed();
  }

  void Walk(Shortage shortage) {
    // The undisturbed life, which also allocates what the process keeps from its first use on.
    LiveThrough(INT64_MAX, shortage);
    int64_t index = 0;
    for (bool reached = true; reached && !HasFailure(); index += GetParam().stride) {
      SCOPED_TRACE(index);
      const int64_t blocksBefore = FailingHeap::LiveBlocks();
      reached = LiveThrough(index, shortage);
      if (!HasFailure()) {  // which has allocated its message
        EXPECT_EQ(FailingHeap::LiveBlocks(), blocksBefore);
      }
    }
    EXPECT_GT(index, GetParam().stride) << "no allocation failed";
  }

 private:
  const OneProcessor sameWalkOnEveryMachine_;
  const Kelp::Library staysLoaded_ = Kelp::Library::Load(kLibrary);
  const StreamCase case_{GetParam().settings};
  const ScratchFolder folder_;
  std::optional<Bytes> undisturbed_;
};

TEST_P(FailingAllocation, OnceGivesAStatusAndTheStreamGoesOn) { Walk(Shortage::kOnce); }

TEST_P(FailingAllocation, ForGoodStillLetsTheEncoderClose) { Walk(Shortage::kForGood); }

INSTANTIATE_TEST_SUITE_P(, FailingAllocation, testing::ValuesIn(kLives));

// Each export made to fail each of its allocations in turn, until the failing index is past its last: it answers that
// memory ran out, and keeps nothing; an exception would end the host's process.
class Exports : public testing::TestWithParam<Shortage> {
 protected:
  // `create` answers the export's status, and closes a plug-in that it made.
  template <typename Create>
  void Walk(Create create) {
    int64_t index = 0;
    for (bool reached = true; reached && !HasFailure(); ++index) {
      SCOPED_TRACE(index);
      const int64_t blocksBefore = FailingHeap::LiveBlocks();
      zvxStatusCode answer = ZVX_E_FAILED;
      {
        const FailingHeap heap(index, GetParam());
        try {
          answer = create();
        } catch (...) {
          ADD_FAILURE() << "an exception left the library";
        }
        reached = FailingHeap::HasFailed();
      }
      EXPECT_EQ(answer, reached ? ZVX_E_OUT_OF_MEMORY : ZVX_OK);
      if (!HasFailure()) {  // which has allocated its message
        EXPECT_EQ(FailingHeap::LiveBlocks(), blocksBefore);
      }
    }
    EXPECT_GT(index, 1) << "no allocation failed";
  }

  const Kelp::Library library_ = Kelp::Library::Load(kLibrary);
  zvxCreatePluginFunction* const createPlugin_ = library_.Symbol<zvxCreatePluginFunction*>("CreatePlugin");
  zvxCreateEncoderPluginFunction* const createEncoderPlugin_ =
      library_.Symbol<zvxCreateEncoderPluginFunction*>("zvxCreateEncoderPlugin");
};

TEST_P(Exports, CreatePluginAnswersOutOfMemory) {
  Walk([this] {
    zvxPluginTable table{};
    const zvxStatusCode answer = FailingHeap::Expose([&] { return createPlugin_(kHevcEncoderPluginId, &table); });
    if (answer == ZVX_OK) {
      EXPECT_EQ(table.ClosePlugin(table.plugin), ZVX_OK);
    }
    return answer;
  });
}

TEST_P(Exports, ZvxCreateEncoderPluginAnswersNull) {
  Walk([this] {
    ZVXPlugin* const plugin = FailingHeap::Expose([&] { return createEncoderPlugin_(); });
    if (!plugin) return ZVX_E_OUT_OF_MEMORY;
    plugin->Release();
    return ZVX_OK;
  });
}

INSTANTIATE_TEST_SUITE_P(, Exports, testing::Values(Shortage::kOnce, Shortage::kForGood),
                         [](const testing::TestParamInfo<Shortage>& param) {
                           return param.param == Shortage::kOnce ? "Once" : "ForGood";
                         });

// The host's core maps opaque surfaces for the plug-ins of its session. A mapping that memory fails keeps nothing, so
// that the surfaces are mapped afresh, and unmapped, as if it had not been.
TEST(OpaqueSurfaces, AMappingThatRunsOutOfMemoryKeepsNothing) {
  std::array<zvxSurface, 3> surfaces{};
  for (zvxSurface& surface : surfaces) {
    surface.format.fourCC = kFourCCNv12;
    surface.format.width = 32;
    surface.format.height = 16;
    surface.format.chromaFormat = kChromaFormat420;
  }
  std::array<zvxSurface*, 3> named = {&surfaces[0], &surfaces[1], &surfaces[2]};
  int64_t index = 0;
  for (bool reached = true; reached && !HasFailure(); ++index) {
    SCOPED_TRACE(index);
    const int64_t blocksBefore = FailingHeap::LiveBlocks();
    {
      const Host::Session session(kLibrary, 1);
      const zvxCoreCallbackTable& table = *session.Callbacks();
      const auto map = [&](auto entry) {
        return entry(table.context, named.size(), kMemoryOpaque | kMemorySystem, named.data());
      };
      zvxStatusCode mapped = ZVX_OK;
      {
        const FailingHeap heap(index, Shortage::kOnce);
        mapped = FailingHeap::Expose([&] { return map(table.MapOpaqueSurfaces); });
        reached = FailingHeap::HasFailed();
      }
      if (mapped != ZVX_OK) {
        EXPECT_EQ(map(table.MapOpaqueSurfaces), ZVX_OK) << "after " << mapped;
      }
      EXPECT_EQ(map(table.UnmapOpaqueSurfaces), ZVX_OK);
      zvxSurface* internal = nullptr;
      EXPECT_EQ(table.GetInternalSurface(table.context, named[0], &internal), ZVX_E_BAD_HANDLE) << "still mapped";
    }
    if (!HasFailure()) {
      EXPECT_EQ(FailingHeap::LiveBlocks(), blocksBefore);
    }
  }
  EXPECT_GT(index, 1) << "no allocation failed";
}

// The plug-in's ExecuteTask keeps a failure in room taken beforehand, as no status could tell that keeping it failed.
TEST(AnsweredFailures, AnswerWithoutAllocating) {
  AnsweredFailures answers;
  const FailingHeap heap(0, Shortage::kForGood);
  FailingHeap::Expose([&] {
    for (zvxSyncHandle task = 1; task <= AnsweredFailures::kMostKept + 1; ++task) {
      answers.Answer(task, []() noexcept { return ZVX_E_BUFFER_TOO_SMALL; });
    }
    answers.StopAnswering(2);
    answers.Answer(3, []() noexcept { return ZVX_E_BAD_HANDLE; });
  });
  EXPECT_FALSE(FailingHeap::HasFailed());
}

}  // namespace
