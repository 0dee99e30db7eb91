// Initialisation and closing, refused submissions, and the life of handles and task objects.
#include <atomic>
#include <vector>

#include "scheduler/src/sync_handle.h"
#include "tests/scheduler/scheduler_fixture.h"

namespace {

using Life = SchedulerTest;

static_assert(NextJobId(0) == 1 && NextJobId(0x3FFFFE) == 0x3FFFFF && NextJobId(0x3FFFFF) == 1);

TEST_F(Life, ReferencesAndInitialisation) {
  const zvxInterfaceId otherId = {};
  EXPECT_EQ(scheduler_->QueryInterface(&otherId), nullptr);
  EXPECT_EQ(scheduler_->QueryInterface(&kSchedulerInterfaceId), scheduler_);
  EXPECT_EQ(scheduler_->GetRefCount(), 2u);
  scheduler_->Release();

  const ZVX_TASK_RECORD record = Record({});
  zvxSyncHandle handle = 0;
  EXPECT_EQ(scheduler_->SubmitTask(&record, &handle), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(Wait(1), ZVX_E_NOT_INITIALIZED);

  Start(3);
  zvxSchedulerInitParams params = {};
  EXPECT_EQ(scheduler_->GetInitParams(&params), ZVX_OK);
  EXPECT_EQ(params.numberOfThreads, 3u);
  EXPECT_EQ(scheduler_->SetPerformanceHint(2), ZVX_OK);
  EXPECT_EQ(scheduler_->SetPerformanceHint(3), ZVX_E_FAILED);
  EXPECT_EQ(Wait(0), ZVX_E_NULL_POINTER);
  EXPECT_EQ(Wait(MakeSyncHandle(1, 5)), ZVX_E_NULL_POINTER);
  EXPECT_EQ(scheduler_->WaitForOwnerTasks(nullptr), ZVX_E_NULL_POINTER);
}

TEST_F(Life, ClosingAbortsEachUnfinishedTaskOnce) {
  Start(2);
  const char value = 0;
  Wait(Submit(Record({"done"})));
  Wait(Submit(Record(Answering(ZVX_E_FAILED)), nullptr, &value));
  const zvxSyncHandle endless = Submit(Record(Answering(ZVX_ROUTINE_IDLE), ZVX_TASK_SERIAL));
  Submit(Record({"aborted"}, ZVX_TASK_SERIAL), &value, nullptr);
  Submit(Record({"waiting"}, ZVX_TASK_SERIAL));
  EXPECT_EQ(scheduler_->WaitSyncPoint(endless, 0), ZVX_W_STILL_RUNNING);

  EXPECT_EQ(scheduler_->Initialize(nullptr), ZVX_OK);
  EXPECT_EQ(scheduler_->GetInitState(), ZVX_E_NOT_INITIALIZED);
  EXPECT_EQ(Log(), "done done:0 aborted:-12 waiting:-12");

  Start(2);
  const zvxSyncHandle first = Submit(Record({}, ZVX_TASK_SERIAL), &value, nullptr);
  EXPECT_EQ(first, MakeSyncHandle(1, 0));
  EXPECT_EQ(Wait(first), ZVX_OK);
}

TEST_F(Life, RefusedSubmissionsLeaveNothingBehind) {
  Start(2);
  const zvxSyncHandle running = Submit(Record(Held(""), ZVX_TASK_SERIAL));
  ZVX_TASK_RECORD noRoutine = Record({"refused"});
  noRoutine.entry.routine = nullptr;
  ZVX_TASK_RECORD badPriority = Record({"refused"});
  badPriority.priority = 3;
  ZVX_TASK_RECORD slotTaken = Record({"refused"}, ZVX_TASK_SERIAL);
  slotTaken.src[3] = this;
  const ZVX_TASK_RECORD otherPolicy = Record({"refused"}, ZVX_TASK_SERIAL | ZVX_TASK_DEDICATED);

  zvxSyncHandle handle = 0;
  EXPECT_EQ(scheduler_->SubmitTask(&noRoutine, &handle), ZVX_E_NULL_POINTER);
  EXPECT_EQ(scheduler_->SubmitTask(&otherPolicy, nullptr), ZVX_E_NULL_POINTER);
  EXPECT_EQ(scheduler_->SubmitTask(&badPriority, &handle), ZVX_E_INVALID_CONFIG);
  EXPECT_EQ(scheduler_->SubmitTask(&slotTaken, &handle), ZVX_E_INVALID_CONFIG);
  for (uint32_t i = 0; i <= kMaxTasks; ++i) {
    ASSERT_EQ(scheduler_->SubmitTask(&otherPolicy, &handle), ZVX_E_INVALID_CONFIG);
  }
  EXPECT_EQ(handle, 0u);

  // The job's entry is free once its tasks are done, even below one that is in use, and takes another policy.
  Submit(Record(Answering(ZVX_ROUTINE_IDLE)));
  release_.Open();
  EXPECT_EQ(Wait(running), ZVX_OK);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Wait(Submit(otherPolicy)), ZVX_OK);
}

TEST_F(Life, HandlesOutliveTheReuseOfTheirObjects) {
  Start(2);
  const zvxSyncHandle failed = Submit(Record(Answering(ZVX_E_UNSUPPORTED)));
  Wait(failed);
  EXPECT_EQ(scheduler_->RecycleTasks(), ZVX_OK);
  const zvxSyncHandle succeeded = Submit(Record({}));
  Wait(succeeded);
  const zvxSyncHandle reuse = Submit(Record(Held("", ZVX_E_FAILED)));
  ASSERT_EQ(TaskIndexOf(reuse), TaskIndexOf(succeeded));
  EXPECT_EQ(scheduler_->WaitSyncPoint(succeeded, 0), ZVX_OK);
  release_.Open();
  EXPECT_EQ(Wait(reuse), ZVX_E_FAILED);
  EXPECT_EQ(Wait(succeeded), ZVX_OK);
  EXPECT_EQ(Wait(failed), ZVX_E_UNSUPPORTED);
}

class FullScheduler : public SchedulerTest, public testing::WithParamInterface<zvxStatusCode> {};

TEST_P(FullScheduler, BlocksSubmissionsUntilATaskEndsAndRefusesThemWhenAllHaveFailed) {
  Start(2);
  const char value = 0;
  Submit(Record(Held("", GetParam()), ZVX_TASK_SERIAL), nullptr, &value);
  ZVX_TASK_RECORD record = Record({}, ZVX_TASK_SERIAL);
  record.src[0] = &value;
  for (uint32_t task = 1; task < kMaxTasks; ++task) Submit(record);

  std::atomic<int> returned = 0;
  const auto submitOneMore = [&] {
    zvxSyncHandle handle = 0;
    EXPECT_EQ(scheduler_->SubmitTask(&record, &handle), GetParam() == ZVX_OK ? ZVX_OK : ZVX_E_OUT_OF_MEMORY);
    ++returned;
  };
  const std::jthread first(submitOneMore), second(submitOneMore);
  Linger();
  EXPECT_EQ(returned, 0);
  release_.Open();
}

INSTANTIATE_TEST_SUITE_P(, FullScheduler, testing::Values(ZVX_OK, ZVX_E_FAILED));

// More tasks than tokens, with objects reused under the feet of other waiters.
TEST_F(Life, ManySubmittersEachSeeTheirOwnTasksFinish) {
  Start(4);
  const auto submitAndWait = [this] {
    int completions = 0;
    ZVX_TASK_RECORD record = Record({
        .routine = [](uint32_t, uint32_t call) { return call < 2 ? ZVX_ROUTINE_CONTINUE : ZVX_ROUTINE_COMPLETE; },
        .completion =
            [&] {
              ++completions;
              return ZVX_OK;
            },
    });
    record.entry.requiredThreads = 0;
    for (int round = 1; round <= 400; ++round) {
      ASSERT_EQ(Wait(Submit(record)), ZVX_OK);
      ASSERT_EQ(completions, round);
    }
  };
  std::vector<std::jthread> submitters;
  for (int i = 0; i < 4; ++i) submitters.emplace_back(submitAndWait);
}

}  // namespace
