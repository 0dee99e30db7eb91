// The encoder as an application sees it, through the plug-in library and the host's scheduler.

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>

#include "h265/src/params/config_fields.h"
#include "host/encoder.h"
#include "host/surface_pool.h"
#include "scheduler/src/sync_handle.h"
#include "tests/encoder/small_stream.h"
#ifdef ZVX_TEST_DECODER
#include "tests/support/decoder.h"
#endif
#include "tests/support/encoded_stream.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/video_memory.h"

namespace {

using Packets = std::vector<Host::Packet>;
constexpr uint64_t kFrameDuration = 3000;

Packets EncodeClip(Host::Encoder& encoder, int frames, const Clip& clip = kClip) {
  for (int i = 0; i < frames; ++i) {
    EXPECT_EQ(encoder.Encode(i * kFrameDuration, [&](const zvxSurfaceData& planes) { clip.Write(i, planes); }), ZVX_OK);
  }
  EXPECT_EQ(encoder.Drain(), ZVX_OK);
  return encoder.TakePackets();
}

std::vector<uint8_t> Joined(const Packets& packets) {
  std::vector<uint8_t> stream;
  for (const Host::Packet& packet : packets) stream.insert(stream.end(), packet.bytes.begin(), packet.bytes.end());
  return stream;
}

struct Hosted : testing::Test {
  Packets Encode(const SmallStream& settings, int frames, const Clip& clip = kClip) {
    Host::Encoder encoder(session);
    EXPECT_GE(encoder.Init(settings.config), ZVX_OK);
    return EncodeClip(encoder, frames, clip);
  }

  VideoMemory videoMemory;
  Host::Session session{Host::LibraryBesideProgram(), 3};
};

TEST_F(Hosted, EveryKindOfInputGivesTheSameStreamAndIsGivenBack) {
  ASSERT_EQ(session.SetFrameAllocator(videoMemory.Callbacks()), ZVX_OK);
  SmallStream settings(4);
  const Packets expected = Encode(settings, 10);
  ASSERT_EQ(expected.size(), 10u);

  settings.config.asyncDepth = 3;
  const std::pair<uint16_t, uint16_t> inputs[] = {{kIoSystemMemoryInput, 0},
                                                  {kIoVideoMemoryInput, 0},
                                                  {kIoOpaqueInput, Host::kOpaqueSystemMemory},
                                                  {kIoOpaqueInput, Host::kOpaqueVideoMemory}};
  for (const auto& [pattern, opaqueMemory] : inputs) {
    SCOPED_TRACE(testing::Message() << "pattern " << pattern << ", memory " << opaqueMemory);
    settings.config.ioPattern = pattern;
    Host::Encoder encoder(session, opaqueMemory);
    ASSERT_EQ(encoder.Init(settings.config), ZVX_OK);
    const Packets packets = EncodeClip(encoder, 10);
    EXPECT_EQ(Joined(packets), Joined(expected));
    EXPECT_TRUE(std::ranges::equal(packets, expected, {}, &Host::Packet::timeStamp, &Host::Packet::timeStamp));
    EXPECT_EQ(encoder.Close(), ZVX_OK);
    EXPECT_EQ(videoMemory.LockedCount(), 0);
    EXPECT_EQ(videoMemory.AllocationCount(), 0u);
  }
}

TEST_F(Hosted, PacketsCarryTheirUnitsTypesAndTimeStamps) {
  constexpr uint16_t kIdr = kFrameTypeI | kFrameTypeIdr | kFrameTypeReference;
  constexpr uint16_t kP = kFrameTypeP | kFrameTypeReference, kB = kFrameTypeB | kFrameTypeReference;
  const struct {
    int displayIndex;
    uint16_t type;
    const char* units;
  } expected[] = {{0, kIdr, "32+ 33+ 34+ 19 19"}, {4, kP, "1+ 1"},          {2, kB, "1+ 1"},
                  {1, kFrameTypeB, "1+ 1"},       {3, kFrameTypeB, "1+ 1"}, {6, kP, "1+ 1"},
                  {5, kFrameTypeB, "1+ 1"},       {7, kP, "1+ 1"},          {8, kIdr, "33+ 34+ 19 19"}};
  SmallStream settings(4);
  settings.codec.sliceCount = 2;
  Host::Encoder encoder(session);
  ASSERT_EQ(encoder.Init(settings.config), ZVX_OK);

  // A Reset starts the stream and its decode times afresh.
  for (int stream = 0; stream < 2; ++stream) {
    const Packets packets = EncodeClip(encoder, std::size(expected));
    ASSERT_EQ(packets.size(), std::size(expected));
    for (int i = 0; i < std::ssize(packets); ++i) {
      EXPECT_EQ(packets[i].timeStamp, expected[i].displayIndex * kFrameDuration);
      EXPECT_EQ(packets[i].decodeTimeStamp, (i - 2) * int64_t{kFrameDuration});
      EXPECT_EQ(packets[i].frameType, expected[i].type);
      EXPECT_EQ(NalUnitTypes(packets[i].bytes), expected[i].units);
    }
    ASSERT_EQ(encoder.Reset(settings.config), ZVX_OK);
  }
}

// The frames of a stream stay in the dump when a Reset keeps its file, which only a change of name starts afresh.
TEST_F(Hosted, AResetAddsToTheDumpUnlessItNamesAnotherFile) {
  const ScratchFolder folder;
  const std::filesystem::path first = folder / "first.yuv", second = folder / "second.yuv";
  SmallStream settings(4);
  settings.Attach(settings.dump.header);
  Host::Encoder encoder(session);
  using Configure = zvxStatusCode (Host::Encoder::*)(const zvxVideoConfig&);
  const auto code = [&](Configure configure, const std::filesystem::path& dump) {
    settings.dump = DumpBuffer(dump);
    ASSERT_EQ((encoder.*configure)(settings.config), ZVX_OK);
    EncodeClip(encoder, 5);
  };

  code(&Host::Encoder::Init, first);
  const Bytes stream = ReadBytes(first);
  ASSERT_EQ(stream.size(), 5u * kClip.width * kClip.height * 3 / 2);
  code(&Host::Encoder::Reset, first);
  Bytes twice = stream;
  twice.insert(twice.end(), stream.begin(), stream.end());
  EXPECT_TRUE(ReadBytes(first) == twice);

  std::ofstream(second) << "what was there before";
  code(&Host::Encoder::Reset, second);
  EXPECT_TRUE(ReadBytes(second) == stream);
  code(&Host::Encoder::Reset, first);
  EXPECT_TRUE(ReadBytes(first) == stream);
}

TEST_F(Hosted, LeadingPicturesHaveTheirOwnUnitType) {
  SmallStream settings(3);
  settings.codec.gopSize = 3;
  settings.codec.gopFlags = kGopFixedPattern;
  EXPECT_EQ(NalUnitTypes(Joined(Encode(settings, 4))), "32+ 33+ 34+ 19 33+ 34+ 19 6+ 6+");
}

TEST_F(Hosted, AConstantRateIsHeldByPadding) {
  SmallStream settings(1);
  settings.SetRate(kRateControlCbr, 6000);  // more than the raw frames take
  settings.codec.initialDelayKB = settings.codec.maxKbps = 0;
  settings.codec.bufferSizeKB = 60;
  const Packets packets = Encode(settings, 6);
  ASSERT_EQ(packets.size(), 6u);
  EXPECT_NEAR(static_cast<double>(packets.back().bytes.size()), 6000 * 1000 / 8 / 30, 1);
  EXPECT_EQ(packets.back().bytes.back(), 0);
  EXPECT_EQ(NalUnitTypes(packets.back().bytes), "1+");
}

TEST_F(Hosted, AFrameThatIsCodedAgainAppearsOnce) {
  SmallStream settings(1);
  settings.SetRate(kRateControlVbr, 200);
  settings.codec.initialDelayKB = settings.codec.maxKbps = 0;
  settings.codec.bufferSizeKB = 3;
  const Packets packets = Encode(settings, 1, {kClip.width, kClip.height, 256});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_LT(packets[0].bytes.size(), 3000u);
  EXPECT_EQ(NalUnitTypes(packets[0].bytes), "32+ 33+ 34+ 19");
}

// How a host spaces its calls. What it gets back must not depend on that.
enum class Pace {
  kHurried,      // submits as fast as it can
  kPausing,      // lets the tasks run for a while after each submission
  kNewestFirst,  // once its tasks are all in flight, waits for the newest first
};

// What a host got from a stream: the bytes, the time stamps of the frames written, and how often each status came.
struct Outcome {
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> written;
  std::map<zvxStatusCode, int> answers;
  int drainCalls = 0;

  bool operator==(const Outcome&) const = default;
};

// A host with one scheduler thread that keeps a fixed number of tasks in flight. Each output buffer has just the room
// that the encoder asks for, and a frame that does not fit is not submitted again.
class PacedHost {
 public:
  PacedHost(zvxVideoConfig config, Pace pace, size_t tasksInFlight) : pace_(pace), tasksInFlight_(tasksInFlight) {
    EXPECT_EQ(plugin_.Init(&config), ZVX_OK);
    EXPECT_EQ(plugin_.GetVideoParams(&params_), ZVX_OK);
    zvxFrameRequest request{};
    EXPECT_EQ(plugin_.QueryIOSurf(&params_, &request), ZVX_OK);
    pool_.emplace(session_.Core(), request);
  }

  Outcome Encode(int frames, const std::function<const Clip&(int frame)>& clipOf) {
    for (int i = 0; i < frames; ++i) {
      zvxSurface& surface = FreeSurface();
      EXPECT_EQ(pool_->Write(surface, [&](const zvxSurfaceData& planes) { clipOf(i).Write(i, planes); }), ZVX_OK);
      surface.data.timeStamp = i;
      const zvxStatusCode status = Submit(&surface);
      EXPECT_TRUE(status == ZVX_OK || status == ZVX_E_NEED_MORE_INPUT) << status;
    }
    zvxStatusCode status = ZVX_OK;
    while (status == ZVX_OK && outcome_.drainCalls <= frames + 1) {
      ++outcome_.drainCalls;
      status = Submit(nullptr);
    }
    EXPECT_EQ(status, ZVX_E_NEED_MORE_INPUT);
    ExecuteAll();
    return outcome_;
  }

 private:
  struct Submission {
    explicit Submission(uint32_t capacity) : bytes(capacity) {
      bitstream.data = bytes.data();
      bitstream.capacity = capacity;
    }

    std::vector<uint8_t> bytes;
    zvxBitstreamBuffer bitstream{};
    zvxSyncHandle task = 0;
    std::optional<zvxStatusCode> answer;
  };

  zvxSurface& FreeSurface() {
    zvxSurface* surface = nullptr;
    while (!(surface = pool_->FindFree())) {
      if (inFlight_.empty()) {
        // The surfaces are with frames that are only taken in, and those have no task to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        ExecuteOldest();
      }
    }
    return *surface;
  }

  zvxStatusCode Submit(zvxSurface* surface) {
    Submission& submission = inFlight_.emplace_back(static_cast<uint32_t>(H265Enc::BufferBytes(params_.codec)));
    const zvxStatusCode status = plugin_.SubmitFrame(nullptr, surface, &submission.bitstream, &submission.task);
    if (submission.task == 0) {
      inFlight_.pop_back();
      return status;
    }
    if (pace_ == Pace::kPausing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (inFlight_.size() < tasksInFlight_) return status;
    if (pace_ == Pace::kNewestFirst) {
      ExecuteAll();
    } else {
      ExecuteOldest();
    }
    return status;
  }

  void ExecuteOldest() {
    Submission& oldest = inFlight_.front();
    if (!oldest.answer) oldest.answer = plugin_.ExecuteTask(oldest.task);
    ++outcome_.answers[*oldest.answer];
    const zvxBitstreamBuffer& bitstream = oldest.bitstream;
    if (*oldest.answer == ZVX_OK && bitstream.dataLength > 0) {
      const uint8_t* const bytes = bitstream.data + bitstream.dataOffset;
      outcome_.bytes.insert(outcome_.bytes.end(), bytes, bytes + bitstream.dataLength);
      outcome_.written.push_back(bitstream.timeStamp);
    }
    inFlight_.pop_front();
  }

  void ExecuteAll() {
    if (pace_ == Pace::kNewestFirst) {
      for (auto newest = inFlight_.rbegin(); newest != inFlight_.rend(); ++newest) {
        newest->answer = plugin_.ExecuteTask(newest->task);
      }
    }
    while (!inFlight_.empty()) ExecuteOldest();
  }

  const Pace pace_;
  const size_t tasksInFlight_;
  Host::Session session_{Host::LibraryBesideProgram(), 1};
  zvxVideoConfig params_{};
  std::deque<Submission> inFlight_;
  Outcome outcome_;
  std::optional<Host::SurfacePool> pool_;
  Host::Plugin plugin_{session_};  // last, so that its tasks end before what they use
};

// Every third frame is noise, coded so finely as a P or B frame that it cannot fit.
TEST(PacedHosts, AFrameThatDoesNotFitIsTheOnlyOneLostAtAnyPace) {
  constexpr int kFrames = 24;
  const Clip clean{.width = 128, .height = 96}, noise{.width = 128, .height = 96, .noise = 256};
  const auto clipOf = [&](int frame) -> const Clip& { return frame % 3 == 2 ? noise : clean; };
  std::vector<uint64_t> cleanFrames;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (frame % 3 != 2) cleanFrames.push_back(frame);
  }
  const std::map<zvxStatusCode, int> answers = {{ZVX_E_BUFFER_TOO_SMALL, kFrames / 3}, {ZVX_OK, kFrames * 2 / 3}};

  const struct {
    uint16_t gopRefDistance;
    size_t tasksInFlight;
  } cases[] = {{1, 4}, {4, 3}};
  for (const auto& [distance, inFlight] : cases) {
    SmallStream settings(distance);
    settings.SetSize(clean.width, clean.height);
    settings.codec.gopSize = kFrames;
    settings.codec.qpP = settings.codec.qpB = 0;
    settings.codec.bufferSizeKB = 20;
    settings.config.asyncDepth = 4;
    settings.options.Wpp = kOptionOn;
    std::optional<Outcome> first;
    for (const Pace pace : {Pace::kHurried, Pace::kPausing, Pace::kNewestFirst}) {
      SCOPED_TRACE(testing::Message() << "distance " << distance << ", pace " << static_cast<int>(pace));
      Outcome outcome = PacedHost(settings.config, pace, inFlight).Encode(kFrames, clipOf);
      EXPECT_EQ(outcome.answers, answers);
      EXPECT_LE(outcome.drainCalls, kFrames + 1);
      std::ranges::sort(outcome.written);
      EXPECT_EQ(outcome.written, cleanFrames);
      if (!first) first = outcome;
      EXPECT_TRUE(outcome == *first) << "the host's pace changes what it gets";
    }
  }
}

// The frames held for reordering are taken in, and give their surfaces back, only once the first frame is coded, so the
// host runs out of surfaces and waits for that frame. Neither a frame dropped there nor frames dropped in the drain
// cost another: each frame is written, or counted dropped as a packet without bytes, and the stream is the one that a
// host gets which waits for each task as soon as it has submitted it.
TEST(HostedDrops, AFrameDroppedWhileTheHostWaitsCostsNoOther) {
  const char* const cases[] = {
      // The first frame, and one after it, do not fit the buffer.
      "size=128x64 frames=9 contrast=250 cbr=100 buffer=1 dist=4 async=6 hostThreads=1",
      "size=128x64 frames=9 contrast=250 cbr=100 buffer=1 dist=3 async=4",
      // Every fifth frame is noise, and the last ones find the buffer too full.
      "size=64x64 frames=25 noisyEvery=5 cbr=1 buffer=1 dist=4 async=6 hostThreads=1",
  };
  for (const std::string text : cases) {
    SCOPED_TRACE(text);
    const StreamCase c("usage=7 " + text);
    const EncodedStream stream = Encode(c), unhurried = Encode(StreamCase("usage=7 " + text + " async=1"));
    EXPECT_EQ(stream.failure, ZVX_OK);
    EXPECT_EQ(std::ssize(stream.packets), c.frames);
    EXPECT_TRUE(stream.bytes == unhurried.bytes && stream.dump == unhurried.dump);
    const auto written = std::ranges::count_if(stream.packets, [](const Host::Packet& p) { return !p.bytes.empty(); });
    EXPECT_LT(written, c.frames);
#ifdef ZVX_TEST_DECODER
    EXPECT_EQ(CheckAgainstDecoder(stream.bytes, stream.dump), written);
#endif
  }
}

// One submission's records, which a host may build wherever it likes: the planes of a frame of kClip, its surface and
// an output buffer of its own.
struct HostRecords {
  explicit HostRecords(int index) : samples(kClip.width * kClip.height * 3 / 2), bytes(1 << 20) {
    kClip.Write(index, Planes());
  }

  zvxSurface& Describe(zvxSurface& record, uint32_t fourCC = kFourCCNv12) {
    record.format = SmallStream(1).format;
    record.format.fourCC = fourCC;
    record.data = Planes();
    return record;
  }
  zvxBitstreamBuffer& Describe(zvxBitstreamBuffer& record) {
    record.data = bytes.data();
    record.capacity = static_cast<uint32_t>(bytes.size());
    return record;
  }

  zvxSurfaceData Planes() {
    zvxSurfaceData planes{};
    planes.y = samples.data();
    planes.uv = samples.data() + kClip.width * kClip.height;
    planes.SetPitch(kClip.width);
    return planes;
  }

  std::vector<uint8_t> samples, bytes;
  zvxSurface surface{};
  zvxBitstreamBuffer bitstream{};
};

// The scheduler knows a task's records by their addresses, and a failed task's output aborts every later task that
// names it, until the host has had the failure back. Here another encoder's output record, whose task failed and was
// never executed, becomes the surface record of a frame that is held for reordering, whose task is then aborted.
TEST_F(Hosted, AHeldFrameThatAnotherEncodersFailureAbortsIsReported) {
  SmallStream holding(4), direct(1);
  Host::Plugin a(session), b(session);
  ASSERT_EQ(a.Init(&holding.config), ZVX_OK);
  ASSERT_EQ(b.Init(&direct.config), ZVX_OK);

  std::variant<zvxBitstreamBuffer, zvxSurface> shared;  // one record's memory, used twice
  HostRecords failing(0), after(1);
  zvxSyncHandle failed = 0, next = 0;
  // Only the task looks at the FourCC.
  ASSERT_EQ(b.SubmitFrame(nullptr, &failing.Describe(failing.surface, kFourCCYv12),
                          &failing.Describe(shared.emplace<zvxBitstreamBuffer>()), &failed),
            ZVX_OK);
  // B's tasks run in turn, so the failed one is over once the next is done.
  ASSERT_EQ(b.SubmitFrame(nullptr, &after.Describe(after.surface), &after.Describe(after.bitstream), &next), ZVX_OK);
  ASSERT_EQ(b.ExecuteTask(next), ZVX_OK);

  constexpr int kFrames = 8;
  std::deque<HostRecords> records;
  std::vector<zvxStatusCode> answers;  // of each submission and of each task executed
  int written = 0;
  for (int frame = 0;; ++frame) {
    HostRecords& own = records.emplace_back(frame);
    zvxSurface* surface = nullptr;
    if (frame < kFrames) surface = &own.Describe(frame == 1 ? shared.emplace<zvxSurface>() : own.surface);
    zvxSyncHandle task = 0;
    const zvxStatusCode submitted = a.SubmitFrame(nullptr, surface, &own.Describe(own.bitstream), &task);
    answers.push_back(submitted);
    if (submitted == ZVX_E_NEED_MORE_INPUT && !surface) break;
    if (submitted != ZVX_OK) continue;
    answers.push_back(a.ExecuteTask(task));
    written += own.bitstream.dataLength > 0;
  }
  // The loss is the only failure, and each frame is either written or reported lost.
  EXPECT_EQ(std::ranges::count_if(answers, [](zvxStatusCode s) { return s < 0 && s != ZVX_E_NEED_MORE_INPUT; }), 1)
      << testing::PrintToString(answers);
  EXPECT_EQ(std::ranges::count(answers, ZVX_E_ABORTED), 1);
  EXPECT_EQ(written, kFrames - 1);
  EXPECT_EQ(b.ExecuteTask(failed), ZVX_E_INCOMPATIBLE_CONFIG);
}

// A plug-in object that a test may call as a careless host would.
class PluginObject {
 public:
  PluginObject(const Host::Session& session, zvxVideoConfig& config)
      : object_(static_cast<ZVXEncoderPlugin*>(session.CreateEncoderPlugin())) {
    EXPECT_EQ(object_->InitPlugin(session.Callbacks()), ZVX_OK);
    EXPECT_EQ(object_->Init(&config), ZVX_OK);
  }
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;
  ~PluginObject() {
    EXPECT_EQ(object_->ClosePlugin(), ZVX_OK);
    object_->Release();
  }

  ZVXEncoderPlugin* operator->() const { return object_; }

  // The task of one frame, in records of its own that live as long as this object.
  zvxSyncHandle Submit(uint32_t fourCC = kFourCCNv12) {
    HostRecords& own = records_.emplace_back(static_cast<int>(records_.size()));
    zvxSyncHandle task = 0;
    EXPECT_EQ(object_->SubmitFrame(nullptr, &own.Describe(own.surface, fourCC), &own.Describe(own.bitstream), &task),
              ZVX_OK);
    return task;
  }
  // Only the task looks at the FourCC.
  zvxSyncHandle SubmitFailing() { return Submit(kFourCCYv12); }
  zvxStatusCode Execute(zvxSyncHandle task) { return object_->ExecuteTask(task, 0, 0); }
  void Free(zvxSyncHandle task) { EXPECT_EQ(object_->FreeTaskResources(task, ZVX_OK), ZVX_OK); }

 private:
  ZVXEncoderPlugin* const object_;
  std::deque<HostRecords> records_;
};

// Whatever other tasks of the session are executed and freed, and whatever frees the failed task in the scheduler.
TEST_F(Hosted, AFailureIsAnsweredAsOftenAsAskedUntilItsTaskIsFreed) {
  SmallStream settings(1);
  PluginObject careful(session, settings.config), other(session, settings.config);
  const zvxSyncHandle executed = careful.SubmitFailing();
  EXPECT_EQ(careful.Execute(executed), ZVX_E_INCOMPATIBLE_CONFIG);
  for (PluginObject* plugin : {&careful, &other}) {
    const zvxSyncHandle succeeded = plugin->Submit();
    EXPECT_EQ(plugin->Execute(succeeded), ZVX_OK);
    plugin->Free(succeeded);
    EXPECT_EQ(careful.Execute(executed), ZVX_E_INCOMPATIBLE_CONFIG);
  }
  careful.Free(executed);
  EXPECT_EQ(careful.Execute(executed), ZVX_E_BAD_HANDLE);

  // The Reset frees it before the host has executed it.
  const zvxSyncHandle reset = careful.SubmitFailing();
  EXPECT_EQ(careful->Reset(&settings.config), ZVX_OK);
  for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(careful.Execute(reset), ZVX_E_INCOMPATIBLE_CONFIG);
  careful.Free(reset);
  EXPECT_EQ(careful.Execute(reset), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(careful.Execute(0xDEADBC00), ZVX_E_BAD_HANDLE) << "never issued";
}

// Careless hosts with several encoders on one session. Each submits frames, of which some fail, executes its tasks in
// any order and as often as it likes, frees some of them, and resets its encoder now and then. Every answer must be the
// guide's: ZVX_OK for a task that succeeded, a failure until the host has freed its task after an answer, and
// ZVX_E_BAD_HANDLE from then on and for a handle that was never issued.
TEST_F(Hosted, CarelessHostsGetTheAnswersThatTheGuidePromises) {
  struct Task {
    zvxSyncHandle handle;
    zvxStatusCode status;
    bool answered = false;
    bool freed = false;  // after an answer
  };
  struct Encoder {
    std::unique_ptr<PluginObject> plugin;
    std::vector<Task> tasks;
  };
  SmallStream settings(1);
  for (const int encoders : {2, 4}) {
    std::mt19937 random(encoders);
    std::vector<Encoder> hosts(encoders);
    for (Encoder& host : hosts) host.plugin = std::make_unique<PluginObject>(session, settings.config);
    int checks = 0, wrong = 0, step = 0;
    std::string firstWrong;
    uint32_t lastJobId = 0;
    const auto check = [&](zvxSyncHandle task, zvxStatusCode answer, zvxStatusCode expected) {
      ++checks;
      if (answer == expected) return;
      if (wrong++ == 0) {
        firstWrong = "; the first at step " + std::to_string(step) + ", handle " + std::to_string(task) + " answered " +
                     std::to_string(answer) + " for " + std::to_string(expected);
      }
    };
    for (; step < 2500; ++step) {
      Encoder& host = hosts[random() % encoders];
      const uint32_t action = random() % 100;
      if (action < 35) {
        const bool fails = random() % 3 == 0;
        const zvxSyncHandle task = fails ? host.plugin->SubmitFailing() : host.plugin->Submit();
        host.tasks.push_back({task, fails ? ZVX_E_INCOMPATIBLE_CONFIG : ZVX_OK});
        lastJobId = std::max(lastJobId, JobIdOf(task));
      } else if (host.tasks.empty()) {
        continue;
      } else if (Task& task = host.tasks[random() % host.tasks.size()]; action < 75) {
        check(task.handle, host.plugin->Execute(task.handle), task.freed ? ZVX_E_BAD_HANDLE : task.status);
        task.answered = true;
      } else if (action < 95) {
        host.plugin->Free(task.handle);
        task.freed = task.answered && task.status < ZVX_OK;
      } else if (action < 98) {
        EXPECT_EQ((*host.plugin)->Reset(&settings.config), ZVX_OK);
      } else {
        const zvxSyncHandle neverIssued = MakeSyncHandle(lastJobId + 1 + random() % 1000, random() % kMaxTasks);
        check(neverIssued, host.plugin->Execute(neverIssued), ZVX_E_BAD_HANDLE);
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << checks << " answers with " << encoders << " encoders" << firstWrong;
  }
}

// The library's other export hands out the object itself, whose virtual operations code the same stream.
TEST_F(Hosted, TheObjectFactoryCodesTheSameStream) {
  SmallStream settings(1);
  constexpr int kFrames = 3;
  const std::vector<uint8_t> expected = Joined(Encode(settings, kFrames));

  ZVXEncoderPlugin* const object = static_cast<ZVXEncoderPlugin*>(session.CreateEncoderPlugin());
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->InitPlugin(session.Callbacks()), ZVX_OK);
  zvxFrameRequest request{};
  ASSERT_EQ(object->QueryIOSurf(&settings.config, &request, nullptr), ZVX_OK);
  std::vector<uint8_t> stream;
  {
    Host::SurfacePool pool(session.Core(), request);
    ASSERT_EQ(object->Init(&settings.config), ZVX_OK);
    std::vector<uint8_t> buffer(1 << 20);
    zvxBitstreamBuffer bitstream{};
    bitstream.data = buffer.data();
    bitstream.capacity = static_cast<uint32_t>(buffer.size());
    for (int i = 0;; ++i) {
      zvxSurface* surface = nullptr;
      if (i < kFrames) {
        surface = pool.FindFree();
        ASSERT_NE(surface, nullptr);
        kClip.Write(i, surface->data);
      }
      zvxSyncHandle task = 0;
      const zvxStatusCode submitted = object->SubmitFrame(nullptr, surface, &bitstream, &task);
      if (submitted == ZVX_E_NEED_MORE_INPUT && !surface) break;
      ASSERT_EQ(submitted, ZVX_OK);
      ASSERT_EQ(object->ExecuteTask(task, 0, 0), ZVX_OK);
      EXPECT_EQ(object->FreeTaskResources(task, ZVX_OK), ZVX_OK);
      stream.insert(stream.end(), bitstream.data + bitstream.dataOffset,
                    bitstream.data + bitstream.dataOffset + std::exchange(bitstream.dataLength, 0));
    }
    EXPECT_EQ(object->ClosePlugin(), ZVX_OK);
  }
  object->Release();
  EXPECT_EQ(stream, expected);
}

}  // namespace
