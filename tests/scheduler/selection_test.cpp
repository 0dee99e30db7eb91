// Which thread is given which task: priorities, slots, dedicated tasks and idle marks.
#include <atomic>
#include <cstring>
#include <set>

#include "scheduler/src/scheduler_task.h"
#include "scheduler/src/time_statistics.h"
#include "tests/scheduler/scheduler_fixture.h"

namespace {

using Selection = SchedulerTest;

// The only worker is held inside a first task until all five are queued, so the log shows the
// scheduler's choice and not the timing of the submissions. Equal priorities keep their order, but
// the dedicated task overtakes "high", which was queued before it.
TEST_F(Selection, HigherPrioritiesAndDedicatedTasksGoFirst) {
  Start(1);
  Submit(Record(Held("")));
  entered_.Pass();
  const auto submit = [this](const char* name, uint32_t priority, uint32_t policy = 0) {
    ZVX_TASK_RECORD record = Record({name}, policy);
    record.priority = priority;
    record.entry.completionRoutine = nullptr;
    Submit(record);
  };
  submit("low1", kTaskPriorityLow);
  submit("low2", kTaskPriorityLow);
  submit("normal", kTaskPriorityNormal);
  submit("high", kTaskPriorityHigh);
  submit("dedicated", kTaskPriorityHigh, ZVX_TASK_DEDICATED);
  release_.Open();
  scheduler_->WaitForOwnerTasks(this);
  EXPECT_EQ(Log(), "dedicated high normal low1 low2");
}

// The busy task asks to be called again until the low one has completed, and both depend on one
// thread. It can end only if the scheduler lets the low task in between its calls.
TEST_F(Selection, ABusyNormalTaskDoesNotStarveALowOne) {
  Start(1);
  std::atomic<bool> lowRan = false;
  ZVX_TASK_RECORD busy = Record({.routine = [&](uint32_t, uint32_t call) {
    if (call == 2) entered_.Open();
    return lowRan ? ZVX_ROUTINE_COMPLETE : ZVX_ROUTINE_CONTINUE;
  }});
  busy.priority = kTaskPriorityNormal;
  const zvxSyncHandle handle = Submit(busy);
  entered_.Pass();
  Submit(Record({.completion = [&] {
    lowRan = true;
    return ZVX_OK;
  }}));
  EXPECT_EQ(Wait(handle), ZVX_OK);
}

// Normal may take three quarters of the time it shares with low: 75 of 100 is within the limit, 76
// of 101 is over. High's 1000 stay out of that sum.
TEST(TimeStatistics, OnlyNormalHasALimitAndOldTimeIsForgotten) {
  constexpr uint32_t kNormalBit = 1u << kTaskPriorityNormal;
  // So near the end of the range that the clock wraps in the loop's second round.
  uint32_t now = UINT32_MAX - 700;
  TimeStatistics statistics;
  EXPECT_EQ(statistics.PrioritiesOverShare(), 0u);
  statistics.Add(kTaskPriorityHigh, 1000, now);
  statistics.Add(kTaskPriorityLow, 25, now);
  statistics.Add(kTaskPriorityNormal, 75, now);
  EXPECT_EQ(statistics.PrioritiesOverShare(), 0u);
  statistics.Add(kTaskPriorityNormal, 1, now);
  // Each round moves the clock by 501, and high's time serves for it because it leaves the share
  // alone. The excess must outlast three such steps and be gone after the fourth.
  for (int bucket = 1; bucket <= 4; ++bucket) {
    EXPECT_EQ(statistics.PrioritiesOverShare(), kNormalBit);
    statistics.Add(kTaskPriorityHigh, 1, now + 500);
    statistics.Add(kTaskPriorityHigh, 1, now += 501);
  }
  EXPECT_EQ(statistics.PrioritiesOverShare(), 0u);
}

TEST_F(Selection, ThreadLimitsOfTasksAndJobs) {
  // Zero required threads means as many as there are, and 40 are cut to 32. Two tasks from one
  // record share their job's limit of 2, unless they have their own slots: then each admits 2.
  const struct {
    uint32_t threads, required, tasks, policy, admitted;
  } cases[] = {{4, 0, 1, 0, 4}, {4, 9, 1, 0, 4}, {36, 40, 1, 0, 32}, {6, 2, 2, 0, 2}, {6, 2, 2, ZVX_TASK_OWN_SLOTS, 4}};
  for (const auto& c : cases) {
    Start(c.threads);
    Gate full, leave;
    std::atomic<uint32_t> inside = 0, slots = 0;
    ZVX_TASK_RECORD record = Record({.routine =
                                         [&](uint32_t slot, uint32_t) {
                                           slots |= 1u << slot;
                                           if (++inside == c.admitted) full.Open();
                                           leave.Pass();
                                           return ZVX_ROUTINE_COMPLETE;
                                         }},
                                    c.policy);
    record.entry.requiredThreads = c.required;
    for (uint32_t task = 0; task < c.tasks; ++task) Submit(record);
    full.Pass();
    Linger();
    EXPECT_EQ(inside, c.admitted);
    // Slots count from 0 without gaps: 4 admitted give 0b1111. Tasks with their own slots both use
    // 0 and 1, so their 4 callers give 0b11.
    EXPECT_EQ(slots, UINT32_MAX >> (32 - (c.policy ? c.required : c.admitted)));
    leave.Open();
    scheduler_->WaitForOwnerTasks(this);
  }
}

TEST_F(Selection, DedicatedTasksStayOnOneThread) {
  Start(4);
  std::set<std::thread::id> threads;
  const auto note = [&](uint32_t, uint32_t call) {
    threads.insert(std::this_thread::get_id());
    return call < 5 ? ZVX_ROUTINE_CONTINUE : ZVX_ROUTINE_COMPLETE;
  };
  for (int task = 0; task < 50; ++task) {
    Submit(Record({.routine = note}, ZVX_TASK_DEDICATED));
    Submit(Record({}));
  }
  scheduler_->WaitForOwnerTasks(this);
  EXPECT_EQ(threads.size(), 1u);
}

// The encoder's pattern: the first caller stays inside, and fetches a helper when it has work for one.
TEST_F(Selection, AnIdleTaskAdmitsNobodyUntilItsOwnerIsWoken) {
  Start(2);
  // Call 0 takes one of the two places and waits. Call 1 returns idle, after which nobody may
  // enter although a place is free. Call 2 alone releases call 0, so the task cannot end without
  // the wake-up.
  std::atomic<uint32_t> calls = 0;
  ZVX_TASK_RECORD record = Record({.routine = [&](uint32_t, uint32_t call) {
    ++calls;
    if (call == 0) release_.Pass();
    if (call == 1) entered_.Open();
    if (call == 2) release_.Open();
    return call == 1 ? ZVX_ROUTINE_IDLE : ZVX_ROUTINE_COMPLETE;
  }});
  record.entry.requiredThreads = 2;
  const zvxSyncHandle handle = Submit(record);
  entered_.Pass();
  EXPECT_EQ(scheduler_->WakeOwnerTasks(&calls), ZVX_OK);
  Linger();
  EXPECT_EQ(calls, 2u);
  EXPECT_EQ(scheduler_->WakeOwnerTasks(this), ZVX_OK);
  EXPECT_EQ(Wait(handle), ZVX_OK);
}

TEST_F(SchedulerTask, IdleMarkEndsWithTheRetryIntervalAndYieldsToALaterWakeUp) {
  task.Start(record, 1, job, {});

  zvxSchedulerCallRecord call;
  ASSERT_TRUE(task.TryTakeTask(call, 0, 100));
  call.result = ZVX_ROUTINE_IDLE;
  task.EndCall(call);
  // The mark lasts 1,000,000 from the take at 100, not from the end of the call.
  EXPECT_FALSE(task.TryTakeTask(call, 0, 1'000'099));
  ASSERT_TRUE(task.TryTakeTask(call, 0, 1'000'100));

  // This wake-up comes while the call still runs, so the idle that the call then returns must set
  // no mark, or the wake-up would be lost.
  task.ResetIdleMark();
  call.result = ZVX_ROUTINE_IDLE;
  task.EndCall(call);
  EXPECT_TRUE(task.TryTakeTask(call, 0, 1'000'101));
}

TEST_F(Selection, InlineParametersAreTheSchedulersCopy) {
  Start(1);
  Submit(Record(Held("")));
  std::string seen;
  ZVX_TASK_RECORD record = {};
  record.entry.routineState = &seen;
  record.entry.routine = [](void* state, void* param, uint32_t, uint32_t) {
    *static_cast<std::string*>(state) = static_cast<const char*>(param);
    return ZVX_ROUTINE_COMPLETE;
  };
  record.inlineFlag = 1;
  std::memcpy(record.inlineParams, "copied", sizeof("copied"));
  const zvxSyncHandle handle = Submit(record);
  // The only thread is still held, so the routine runs after this and can find the text only in
  // the scheduler's copy.
  record = {};
  release_.Open();
  EXPECT_EQ(Wait(handle), ZVX_OK);
  EXPECT_EQ(seen, "copied");
}

}  // namespace
