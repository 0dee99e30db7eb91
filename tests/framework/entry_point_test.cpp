// The encode entry points, with a scripted codec object behind them and a recording scheduler beneath.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "shared/src/hevc_codec.h"
#include "shared/src/libzvxsw_encode.h"
#include "tests/framework/partial_codec.h"
#include "tests/framework/support.h"

namespace {

constexpr uint8_t kInternalMark = 0x5A;

// One entry of a submission: what its routine does, and what became of it.
struct Step {
  std::function<zvxStatusCode()> work = [] { return ZVX_OK; };
  std::atomic<int> runs = 0;
  std::atomic<int> completions = 0;
  std::atomic<zvxStatusCode> completedWith = ZVX_W_STILL_RUNNING;
};

struct Script {
  // Gives the answer of the constructor, the two queries, Init, Reset, Close and GetVideoParams, or throws.
  std::function<zvxStatusCode()> answer = [] { return ZVX_OK; };
  std::function<zvxStatusCode()> check = [] { return ZVX_OK; };
  std::vector<Step*> steps;  // of the next submission
  int created = 0;
  int destroyed = 0;
  zvxSurface reordered{};
  std::tuple<zvxEncodeControl*, uint8_t, zvxSurface*, zvxBitstreamBuffer*> encodeFrameArguments;
};

Script* script = nullptr;

class ScriptedCodec final : public PartialCodec {
 public:
  ScriptedCodec() { ++script->created; }
  ~ScriptedCodec() override { ++script->destroyed; }

  zvxStatusCode Init(zvxVideoConfig*) override { return script->answer(); }
  zvxStatusCode Reset(zvxVideoConfig*) override { return script->answer(); }
  zvxStatusCode Close() override { return script->answer(); }
  zvxStatusCode GetVideoParams(zvxVideoConfig*) override { return script->answer(); }

  zvxStatusCode CheckFrame(zvxEncodeControl*, zvxSurface*, zvxBitstreamBuffer*, zvxSurface** reordered,
                           zvxEncodeInternalParams* internal) override {
    *reordered = &script->reordered;
    internal->bytes[sizeof internal->bytes - 1] = kInternalMark;
    return script->check();
  }

  zvxStatusCode CheckFrameTasks(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                zvxSurface** reordered, zvxEncodeInternalParams* internal, ZVX_TASK_ENTRY* entries,
                                uint32_t* entryCount) override {
    const zvxStatusCode status =
        VideoENCODE::CheckFrameTasks(control, surface, bitstream, reordered, internal, entries, entryCount);
    *entryCount = static_cast<uint32_t>(script->steps.size());
    // Each place in a submission is a job of its own, because the two have different policies.
    for (uint32_t i = 0; i < *entryCount; ++i) {
      entries[i] = {&jobs_[i], script->steps[i], Run, Complete, {}, 1, nullptr};
    }
    return status;
  }

  zvxStatusCode EncodeFrame(zvxEncodeControl* control, zvxEncodeInternalParams* internal, zvxSurface* surface,
                            zvxBitstreamBuffer* bitstream) override {
    script->encodeFrameArguments = {control, internal->bytes[sizeof internal->bytes - 1], surface, bitstream};
    return ZVX_OK;
  }

 private:
  static zvxStatusCode Run(void*, void* param, uint32_t, uint32_t) {
    Step& step = *static_cast<Step*>(param);
    const zvxStatusCode status = step.work();
    ++step.runs;
    return status;
  }

  static zvxStatusCode Complete(void*, void* param, zvxStatusCode status) {
    static_cast<Step*>(param)->completedWith = status;
    ++static_cast<Step*>(param)->completions;
    return ZVX_OK;
  }

  char jobs_[2] = {};
};

// Passes everything on to a real scheduler, except for the one submission that it is told to refuse.
class RecordingScheduler final : public ZVXIScheduler {
 public:
  explicit RecordingScheduler(ZVXIScheduler*& slot) : slot_(slot), real_(*std::exchange(slot, this)) {}
  ~RecordingScheduler() { slot_ = &real_; }

  zvxStatusCode SubmitTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle) override {
    records.push_back(*record);
    return records.size() == refuseNumber ? ZVX_W_SCHEDULER_FULL : real_.SubmitTask(record, handle);
  }
  zvxStatusCode WaitSyncPoint(zvxSyncHandle handle, uint32_t limit) override {
    return real_.WaitSyncPoint(handle, limit);
  }
  zvxStatusCode WaitForOwnerTasks(const void* owner) override { return real_.WaitForOwnerTasks(owner); }
  zvxStatusCode RecycleTasks() override { return real_.RecycleTasks(); }

  // The entry points have no business with the rest.
  void Destroy(uint32_t) override { Unexpected(); }
  void* QueryInterface(const zvxInterfaceId*) override { return Unexpected(), nullptr; }
  void AddRef() override { Unexpected(); }
  void Release() override { Unexpected(); }
  uint32_t GetRefCount() const override { return Unexpected(); }
  zvxStatusCode Initialize(const zvxSchedulerInitParams*) override { return Unexpected(); }
  zvxStatusCode WaitForDependency(const void*) override { return Unexpected(); }
  zvxStatusCode WakeOwnerTasks(const void*) override { return Unexpected(); }
  zvxStatusCode GetInitState() override { return Unexpected(); }
  zvxStatusCode GetInitParams(zvxSchedulerInitParams*) override { return Unexpected(); }
  zvxStatusCode SetPerformanceHint(uint32_t) override { return Unexpected(); }

  std::vector<ZVX_TASK_RECORD> records;
  size_t refuseNumber = 0;  // counted from 1

 private:
  static zvxStatusCode Unexpected() {
    ADD_FAILURE() << "unexpected call of the scheduler";
    return ZVX_E_FAILED;
  }

  ZVXIScheduler*& slot_;
  ZVXIScheduler& real_;
};

constexpr zvxSyncHandle kUnwritten = 0xFFFFFFFF;

zvxStatusCode Throw() { throw std::runtime_error("scripted"); }

// Long enough for a caller that does not wait to be seen not waiting.
zvxStatusCode Dawdle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ZVX_OK;
}

class EntryPoints : public testing::Test {
 protected:
  EntryPoints() { script = &codec; }

  zvxStatusCode Init() { return ZVXVideoENCODE_Init(session.get(), &config); }
  zvxStatusCode Close() { return ZVXVideoENCODE_Close(session.get()); }
  zvxStatusCode Sync(zvxSyncHandle task) { return ZVXVideoCORE_SyncOperation(session.get(), task); }
  zvxStatusCode Submit(std::vector<Step*> steps) {
    codec.steps = std::move(steps);
    handle = kUnwritten;
    return ZVXVideoENCODE_EncodeFrameAsync(session.get(), &control, &surface, &bitstream, &handle);
  }

  Script codec;
  Step first, second, third;
  zvxVideoConfig config = Config();
  zvxEncodeControl control{};
  zvxSurface surface{};
  zvxBitstreamBuffer bitstream{};
  zvxSyncHandle handle = kUnwritten;
  SessionHandle session = OpenSession();
  RecordingScheduler scheduler{session->scheduler};
};

TEST_F(EntryPoints, NeedASessionACodecAndTheirArguments) {
  zvxFrameRequest request{};
  for (_zvxSession* on : {static_cast<_zvxSession*>(nullptr), session.get()}) {
    const zvxStatusCode missing = on ? ZVX_E_NOT_INITIALIZED : ZVX_E_BAD_HANDLE;
    EXPECT_EQ(ZVXVideoENCODE_Reset(on, &config), missing);
    EXPECT_EQ(ZVXVideoENCODE_Close(on), missing);
    EXPECT_EQ(ZVXVideoENCODE_GetVideoParams(on, &config), missing);
    EXPECT_EQ(ZVXVideoENCODE_EncodeFrameAsync(on, nullptr, nullptr, nullptr, &handle), missing);
    const zvxStatusCode null = on ? ZVX_E_NULL_POINTER : ZVX_E_BAD_HANDLE;
    EXPECT_EQ(ZVXVideoENCODE_Query(on, &config, nullptr), null);
    EXPECT_EQ(ZVXVideoENCODE_QueryIOSurf(on, nullptr, &request), null);
    EXPECT_EQ(ZVXVideoENCODE_Init(on, nullptr), null);
    EXPECT_EQ(ZVXVideoCORE_SyncOperation(on, 0), null);
    EXPECT_EQ(ZVXVideoCORE_RecycleTasks(on), on ? ZVX_OK : ZVX_E_BAD_HANDLE);
  }

  zvxVideoConfig other = config;
  other.codec.codecId = kCodecAvc;
  EXPECT_EQ(ZVXVideoENCODE_Query(session.get(), &other, &config), ZVX_OK);
  EXPECT_EQ(ZVXVideoENCODE_Query(session.get(), &config, &other), ZVX_E_UNSUPPORTED);
  EXPECT_EQ(ZVXVideoENCODE_QueryIOSurf(session.get(), &other, &request), ZVX_E_UNSUPPORTED);
  EXPECT_EQ(ZVXVideoENCODE_Init(session.get(), &other), ZVX_E_INVALID_CONFIG);

  ASSERT_EQ(Init(), ZVX_OK);
  codec.check = Throw;
  EXPECT_EQ(ZVXVideoENCODE_EncodeFrameAsync(session.get(), nullptr, nullptr, nullptr, nullptr), ZVX_E_NULL_POINTER);
}

TEST_F(EntryPoints, CreateAndDeleteTheCodecObject) {
  const auto answerInTurn = [this](std::vector<zvxStatusCode> answers) {
    codec.answer = [answers, next = size_t{0}]() mutable { return answers.at(next++); };
  };
  answerInTurn({ZVX_E_OUT_OF_MEMORY});
  EXPECT_EQ(Init(), ZVX_E_INVALID_CONFIG);
  EXPECT_EQ(codec.destroyed, 1);

  // Constructor and Init, twice over; then a further Init, which reaches the same object; then Close.
  answerInTurn({ZVX_OK, ZVX_W_SOFTWARE_FALLBACK, ZVX_OK, ZVX_W_CONFIG_CORRECTED, ZVX_E_INCONSISTENT, ZVX_E_ABORTED});
  EXPECT_EQ(Init(), ZVX_W_CONFIG_CORRECTED);
  EXPECT_EQ(Init(), ZVX_E_INCONSISTENT);
  EXPECT_EQ(codec.created, 3);
  EXPECT_EQ(Close(), ZVX_E_ABORTED);
  EXPECT_EQ(codec.destroyed, 3);
}

TEST_F(EntryPoints, TurnExceptionsIntoStatuses) {
  zvxFrameRequest request{};
  codec.answer = codec.check = Throw;
  EXPECT_EQ(ZVXVideoENCODE_Query(session.get(), nullptr, &config), ZVX_E_NULL_POINTER);
  EXPECT_EQ(ZVXVideoENCODE_QueryIOSurf(session.get(), &config, &request), ZVX_E_NULL_POINTER);
  EXPECT_EQ(Init(), ZVX_E_INVALID_CONFIG);

  session->ReplaceEncoder(std::make_unique<ScriptedCodec>());
  EXPECT_EQ(Init(), ZVX_E_FAILED);
  EXPECT_EQ(ZVXVideoENCODE_Reset(session.get(), &config), ZVX_E_NULL_POINTER);
  EXPECT_EQ(ZVXVideoENCODE_GetVideoParams(session.get(), &config), ZVX_E_NULL_POINTER);
  EXPECT_EQ(Submit({&first}), ZVX_E_FAILED);
  EXPECT_EQ(handle, kUnwritten);
  EXPECT_EQ(Close(), ZVX_E_FAILED);
  EXPECT_NE(session->encoder, nullptr);
  session->ReplaceEncoder(nullptr);
}

class Submissions : public EntryPoints {
 protected:
  void SetUp() override { ASSERT_EQ(Init(), ZVX_OK); }
  void TearDown() override { Close(); }
};

TEST_F(Submissions, OneEntryIsOneSerialTask) {
  session->priority = kTaskPriorityHigh;
  first.work = Dawdle;
  second.work = [this] { return first.completions == 1 ? ZVX_OK : ZVX_E_INCONSISTENT; };
  ASSERT_EQ(Submit({&first}), ZVX_OK);
  ASSERT_EQ(Submit({&second}), ZVX_OK);
  EXPECT_EQ(Sync(handle), ZVX_OK);
  EXPECT_EQ(second.completions, 1);

  const ZVX_TASK_RECORD& task = scheduler.records.at(1);
  EXPECT_EQ(task.owner, session->encoder.get());
  EXPECT_EQ(task.src[0], &codec.reordered);
  EXPECT_EQ(task.dst[0], &bitstream);
  EXPECT_EQ(task.priority, kTaskPriorityHigh);
  EXPECT_EQ(task.threadingPolicy, ZVX_TASK_SERIAL);
  EXPECT_EQ(task.taskId >> 28, 4u);
  EXPECT_EQ(task.taskId, scheduler.records[0].taskId + 1);
  EXPECT_EQ(task.parentId, scheduler.records[0].parentId + 1);
}

TEST_F(Submissions, TwoEntriesAreTwoTasksAndTheSecondForwardsAFailure) {
  first.work = [] { return Dawdle(), ZVX_E_BUFFER_TOO_SMALL; };
  ASSERT_EQ(Submit({&first, &second}), ZVX_OK);
  EXPECT_EQ(Sync(handle), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(second.runs, 0);

  ASSERT_EQ(scheduler.records.size(), 2u);
  const auto &before = scheduler.records[0], &after = scheduler.records[1];
  EXPECT_EQ(before.threadingPolicy, 5u);
  EXPECT_EQ(after.threadingPolicy, 21u);
  EXPECT_EQ(after.dst[0], &bitstream);
  EXPECT_EQ(after.taskId, before.taskId + 0x10000001);
}

TEST_F(Submissions, NoRoutineMeansEncodeFrame) {
  ASSERT_EQ(Submit({}), ZVX_OK);
  EXPECT_EQ(Sync(handle), ZVX_OK);
  EXPECT_EQ(codec.encodeFrameArguments, std::tuple(&control, kInternalMark, &codec.reordered, &bitstream));
}

TEST_F(Submissions, TheCheckDecidesWhetherThereIsATaskAndAHandle) {
  const struct {
    zvxStatusCode check, result;
    bool task, hasHandle;
  } cases[] = {
      {ZVX_W_CONFIG_CORRECTED, ZVX_W_CONFIG_CORRECTED, true, true},
      {ZVX_W_ACCEPTED_WITH_REMARK, ZVX_W_ACCEPTED_WITH_REMARK, true, true},
      {ZVX_E_ACCEPTED_WITH_REMARK, ZVX_E_ACCEPTED_WITH_REMARK, true, true},
      {ZVX_E_NEED_MORE_INPUT_SUBMITTED, ZVX_E_NEED_MORE_INPUT, true, false},
      {ZVX_E_NEED_MORE_INPUT, ZVX_E_NEED_MORE_INPUT, false, false},
      {ZVX_E_INVALID_CONFIG, ZVX_E_INVALID_CONFIG, false, false},
      {ZVX_W_SOFTWARE_FALLBACK, ZVX_W_SOFTWARE_FALLBACK, false, false},
  };
  for (const auto& c : cases) {
    Step step;
    codec.check = [&] { return c.check; };
    EXPECT_EQ(Submit({&step}), c.result);
    EXPECT_EQ(handle != 0, c.hasHandle) << c.check;
    session->WaitForEncoderTasks();
    EXPECT_EQ(step.runs, c.task) << c.check;
    EXPECT_EQ(step.completions, c.task) << c.check;
    if (c.task) {
      EXPECT_EQ(scheduler.records.back().dst[0], c.hasHandle ? &bitstream : nullptr) << c.check;
    }
  }
}

TEST_F(Submissions, AFailureIsItsTasksAlone) {
  std::promise<void> release;
  const std::future<void> released = release.get_future();
  first.work = [&] { return released.wait(), ZVX_E_BUFFER_TOO_SMALL; };
  second.work = [this] { return first.completedWith == ZVX_E_BUFFER_TOO_SMALL ? ZVX_OK : ZVX_E_INCONSISTENT; };
  ASSERT_EQ(Submit({&first}), ZVX_OK);
  const zvxSyncHandle failed = handle;
  ASSERT_EQ(Submit({&second}), ZVX_OK);
  release.set_value();
  EXPECT_EQ(Sync(handle), ZVX_OK);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(second.completions, 1);

  // More tasks than the scheduler has objects for, so that their handles' slots come round again.
  for (int i = 0; i < 1100; ++i) {
    ASSERT_EQ(Submit({&third}), ZVX_OK);
    ASSERT_EQ(Sync(handle), ZVX_OK);
  }
  EXPECT_EQ(Sync(failed), ZVX_E_BUFFER_TOO_SMALL);
}

TEST_F(Submissions, ARefusedTaskIsCompletedOnceAfterTheRunningOnes) {
  first.work = Dawdle;
  scheduler.refuseNumber = 2;
  EXPECT_EQ(Submit({&first, &second}), ZVX_W_SCHEDULER_FULL);
  EXPECT_EQ(handle, kUnwritten);
  EXPECT_EQ(first.completedWith, ZVX_OK);
  EXPECT_EQ(second.completedWith, ZVX_W_SCHEDULER_FULL) << "the refusal, which the host is answered";

  // When the first of two is refused, neither is submitted and both are completed.
  scheduler.refuseNumber = 3;
  EXPECT_EQ(Submit({&third, &second}), ZVX_W_SCHEDULER_FULL);
  EXPECT_EQ(Close(), ZVX_OK);
  EXPECT_EQ(first.completions, 1);
  EXPECT_EQ(second.completions, 2);
  EXPECT_EQ(third.completions, 1);
  EXPECT_EQ(second.runs + third.runs, 0);
}

TEST_F(Submissions, ResetAndCloseWaitForTheCodecsTasks) {
  first.work = Dawdle;
  int submitted = 0;
  codec.answer = [&] { return first.completions == submitted ? ZVX_OK : ZVX_E_INCONSISTENT; };
  submitted += Submit({&first}) == ZVX_OK;
  EXPECT_EQ(ZVXVideoENCODE_Reset(session.get(), &config), ZVX_OK);
  submitted += Submit({&first}) == ZVX_OK;
  EXPECT_EQ(Close(), ZVX_OK);
  EXPECT_EQ(submitted, 2);
}

}  // namespace

std::unique_ptr<VideoENCODE> NewHevcCodec(VideoCORE*, zvxStatusCode* status) {
  *status = script->answer();
  return std::make_unique<ScriptedCodec>();
}

zvxStatusCode QueryHevcCodec(VideoCORE*, zvxVideoConfig*, zvxVideoConfig*) { return script->answer(); }

zvxStatusCode QueryHevcCodecIOSurf(VideoCORE*, zvxVideoConfig*, zvxFrameRequest*) { return script->answer(); }
