// Initialisation and closing, refused submissions, and the life of handles and task objects.
#include <array>
#include <atomic>
#include <vector>

#include "scheduler/src/handle_history.h"
#include "scheduler/src/sync_handle.h"
#include "tests/scheduler/scheduler_fixture.h"

namespace {

class Life : public SchedulerTest {
 protected:
  // Has a task that answers `result` take the object of `earlier`, whose handle answers `answer` while that task runs
  // and after it.
  void ExpectReuseKeepsAnswer(zvxSyncHandle earlier, zvxStatusCode answer, zvxStatusCode result) {
    const zvxSyncHandle reuse = Submit(Record(Held("", result)));
    ASSERT_EQ(TaskIndexOf(reuse), TaskIndexOf(earlier));
    EXPECT_EQ(scheduler_->WaitSyncPoint(earlier, 0), answer);
    release_.Open();
    EXPECT_EQ(Wait(reuse), result);
    EXPECT_EQ(Wait(earlier), answer);
  }
};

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
  EXPECT_EQ(Wait(MakeSyncHandle(1, 5)), ZVX_E_BAD_HANDLE);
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
  ExpectReuseKeepsAnswer(succeeded, ZVX_OK, ZVX_E_FAILED);
  EXPECT_EQ(Wait(failed), ZVX_E_UNSUPPORTED);
}

// As the session calls it: a recycling after each failure that a wait answers, and one when the host frees a task. A
// wait in between keeps the failure for one more.
TEST_F(Life, AFailedTaskIsFreedOnceTheHostIsDoneWithIt) {
  Start(2);
  const zvxSyncHandle succeeded = Submit(Record({}));
  EXPECT_EQ(Wait(succeeded), ZVX_OK);
  const zvxSyncHandle failed = Submit(Record(Answering(ZVX_E_UNSUPPORTED)));
  ASSERT_EQ(TaskIndexOf(failed), TaskIndexOf(succeeded));
  for (int answer = 0; answer < 3; ++answer) {
    EXPECT_EQ(Wait(failed), ZVX_E_UNSUPPORTED);
    EXPECT_EQ(scheduler_->RecycleTasks(), ZVX_OK);
  }
  const char otherOwner = 0;
  EXPECT_EQ(scheduler_->WaitForOwnerTasks(&otherOwner), ZVX_OK);
  EXPECT_EQ(Wait(failed), ZVX_E_UNSUPPORTED);

  scheduler_->RecycleTasks();
  scheduler_->RecycleTasks();
  EXPECT_EQ(Wait(failed), ZVX_E_BAD_HANDLE);
  ExpectReuseKeepsAnswer(failed, ZVX_E_BAD_HANDLE, ZVX_OK);
  EXPECT_EQ(Wait(succeeded), ZVX_OK);
}

// Reset, Close and a refused submission wait for the encoder's tasks, while the host may still be about to execute one.
TEST_F(Life, AFailureThatTheWaitForItsOwnerFreesIsAnsweredOnce) {
  Start(2);
  const zvxSyncHandle failed = Submit(Record(Held("", ZVX_E_FAILED)));
  entered_.Pass();
  std::jthread waitForOwner([this] { EXPECT_EQ(scheduler_->WaitForOwnerTasks(this), ZVX_OK); });
  Linger();
  release_.Open();
  waitForOwner.join();
  EXPECT_EQ(Wait(failed), ZVX_E_FAILED);
  EXPECT_EQ(Wait(failed), ZVX_E_BAD_HANDLE);
}

// Reset, Close and a refused submission may free any number of failures before the host executes them, also several
// of one task object.
TEST_F(Life, EveryFailureThatTheWaitForItsOwnerFreesIsAnsweredOnce) {
  Start(2);
  const zvxSyncHandle first = Submit(Record(Answering(ZVX_E_INCOMPATIBLE_CONFIG)));
  EXPECT_EQ(scheduler_->WaitForOwnerTasks(this), ZVX_OK);
  const zvxSyncHandle second = Submit(Record(Answering(ZVX_E_BUFFER_TOO_SMALL)));
  ASSERT_EQ(TaskIndexOf(second), TaskIndexOf(first));
  EXPECT_EQ(scheduler_->WaitForOwnerTasks(this), ZVX_OK);
  for (const auto& [handle, failure] :
       {std::pair(first, ZVX_E_INCOMPATIBLE_CONFIG), {second, ZVX_E_BUFFER_TOO_SMALL}}) {
    EXPECT_EQ(Wait(handle), failure);
    EXPECT_EQ(Wait(handle), ZVX_E_BAD_HANDLE);
  }
}

// A handle names one job number drawn for one task object. Any other is none of the host's.
TEST_F(Life, AHandleThatWasNeverIssuedIsBad) {
  Start(2);
  const zvxSyncHandle held = Submit(Record(Held("")));
  const zvxSyncHandle finished = Submit(Record({}));
  ASSERT_EQ(Wait(finished), ZVX_OK);
  const zvxSyncHandle neverIssued[] = {0x7FFFFC00,
                                       0xFFFFFC00,
                                       0xFA400,
                                       0xDEADBC00,
                                       MakeSyncHandle(0, TaskIndexOf(finished)),
                                       MakeSyncHandle(JobIdOf(finished), TaskIndexOf(held)),
                                       MakeSyncHandle(JobIdOf(held), TaskIndexOf(finished)),
                                       MakeSyncHandle(JobIdOf(finished), kMaxTasks - 1)};
  for (const zvxSyncHandle handle : neverIssued) EXPECT_EQ(Wait(handle), ZVX_E_BAD_HANDLE) << std::hex << handle;
  release_.Open();
  EXPECT_EQ(Wait(held), ZVX_OK);
  EXPECT_EQ(Wait(finished), ZVX_OK);
}

// A host may wait for a task from several threads while a Reset of its encoder frees the failed tasks. Freed under a
// waiter, the task's object would answer it for its next use.
TEST_F(Life, AFailureIsNotFreedUnderAWaitForIt) {
  Start(2);
  constexpr int kRounds = 20, kWaiters = 6;
  for (int round = 0; round < kRounds; ++round) {
    Gate fail;
    const zvxSyncHandle task = Submit(Record({"", [&fail](uint32_t, uint32_t) {
                                                fail.Pass();
                                                return ZVX_E_FAILED;
                                              }}));
    std::array<std::atomic<zvxStatusCode>, kWaiters> answers{};
    {
      std::vector<std::jthread> waiters;
      for (std::atomic<zvxStatusCode>& answer : answers) waiters.emplace_back([&] { answer = Wait(task); });
      EXPECT_TRUE(WaitersArrive(task, kWaiters)) << "round " << round;
      std::atomic<bool> waited = false;
      const std::jthread freeing([&] {
        while (!waited) scheduler_->WaitForOwnerTasks(this);
      });
      fail.Open();
      waiters.clear();
      waited = true;
    }
    for (const zvxStatusCode answer : answers) ASSERT_EQ(answer, ZVX_E_FAILED) << "round " << round;
  }
}

// However a failure is freed, it lets one more task in, also after every object has failed.
class FreedFailure : public SchedulerTest, public testing::WithParamInterface<bool> {};

TEST_P(FreedFailure, LetsOneMoreTaskIn) {
  const bool byOwner = GetParam();
  Start(2);
  ZVX_TASK_RECORD failing = Record(Answering(ZVX_E_FAILED));
  for (uint32_t task = 1; task < kMaxTasks; ++task) Submit(failing);
  char otherOwner = 0;
  failing.owner = &otherOwner;
  const zvxSyncHandle freed = Submit(failing);
  // Answered once all have failed, instead of a wait for ever.
  zvxSyncHandle handle = 0;
  ASSERT_EQ(scheduler_->SubmitTask(&failing, &handle), ZVX_E_OUT_OF_MEMORY);

  if (byOwner) {
    EXPECT_EQ(scheduler_->WaitForOwnerTasks(&otherOwner), ZVX_OK);
    EXPECT_EQ(Wait(freed), ZVX_E_FAILED);
  } else {
    EXPECT_EQ(Wait(freed), ZVX_E_FAILED);
    scheduler_->RecycleTasks();
    scheduler_->RecycleTasks();
  }
  EXPECT_EQ(Wait(freed), ZVX_E_BAD_HANDLE);
  const ZVX_TASK_RECORD held = Record(Held(""));
  ASSERT_EQ(scheduler_->SubmitTask(&held, &handle), ZVX_OK);
  std::atomic<bool> returned = false;
  const std::jthread oneMore([&] {
    EXPECT_EQ(Wait(Submit(held)), ZVX_OK);
    returned = true;
  });
  Linger();
  EXPECT_FALSE(returned);
  release_.Open();
}

// Without its token, a session that has freed a failure would hold one task less.
TEST_P(FreedFailure, GivesItsTokenBack) {
  const bool byOwner = GetParam();
  Start(2);
  const zvxSyncHandle failed = Submit(Record(Answering(ZVX_E_FAILED)));
  if (byOwner) {
    EXPECT_EQ(scheduler_->WaitForOwnerTasks(this), ZVX_OK);
  } else {
    EXPECT_EQ(Wait(failed), ZVX_E_FAILED);
    scheduler_->RecycleTasks();
    scheduler_->RecycleTasks();
  }
  EXPECT_EQ(Wait(failed), byOwner ? ZVX_E_FAILED : ZVX_E_BAD_HANDLE);

  // Every token but one is taken by a task that waits, and the last one's submission must not wait.
  const ZVX_TASK_RECORD held = Record(Held(""));
  for (uint32_t task = 1; task < kMaxTasks; ++task) Submit(held);
  Gate submitted;
  std::atomic<bool> lost = false;
  const std::jthread watch([&] {
    if (submitted.Passes(kPromptMilliseconds)) return;
    lost = true;
    release_.Open();
  });
  Submit(held);
  submitted.Open();
  EXPECT_FALSE(lost) << "the last submission waited for a token that the freed failure kept";
  release_.Open();
}

INSTANTIATE_TEST_SUITE_P(, FreedFailure, testing::Bool());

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
