// Dependencies, serial jobs, and how failures travel along both.
#include <atomic>
#include <stdexcept>

#include "tests/scheduler/scheduler_fixture.h"

namespace {

class Dependencies : public SchedulerTest {
 protected:
  // With four threads, one or two blocked routines leave others free, so a task missing from the
  // log is held back by its dependencies and not by a lack of threads.
  void SetUp() override { Start(4); }

  // Only the addresses matter: each names a value that one task produces and another takes as
  // input.
  const char x_ = 0, y_ = 0, z_ = 0;
};

TEST_F(Dependencies, ATaskWaitsForAllItsProducers) {
  Submit(Record(Held("a")), nullptr, &x_);
  Submit(Record({"b"}), &x_, &y_);
  ZVX_TASK_RECORD join = Record({"c"});
  // The same input stands in two slots, so the end of one producer has to satisfy both before the
  // join can run.
  join.src[1] = join.src[2] = &x_;
  join.src[3] = &y_;
  Submit(join, nullptr, &z_);
  entered_.Pass();
  Linger();
  EXPECT_EQ(Log(), "a");

  release_.Open();
  EXPECT_EQ(scheduler_->WaitForDependency(&z_), ZVX_OK);
  EXPECT_EQ(Log(), "a a:0 b b:0 c c:0");
  EXPECT_EQ(Wait(Submit(Record({}), &x_, nullptr)), ZVX_OK);
}

TEST_F(Dependencies, AnInputWithTwoProducersWaitsForTheFirst) {
  Submit(Record(Held("a")), nullptr, &x_);
  // This task both reads and produces x_, which gives the address a second producer while the
  // first is still held. Its empty script logs nothing.
  Submit(Record({}), &x_, &x_);
  const zvxSyncHandle consumer = Submit(Record({"c"}), &x_, nullptr);
  release_.Open();
  EXPECT_EQ(Wait(consumer), ZVX_OK);
  EXPECT_EQ(scheduler_->WaitForOwnerTasks(this), ZVX_OK);
  EXPECT_EQ(Log(), "a a:0 c c:0");
}

TEST_F(Dependencies, AFailureAbortsPresentAndLaterDependants) {
  const zvxSyncHandle producer = Submit(Record(Held("a", ZVX_E_BUFFER_TOO_SMALL)), nullptr, &x_);
  const zvxSyncHandle forwarding = Submit(Record({"b"}, ZVX_TASK_FORWARD_ERROR), &x_, &y_);
  // The flag passes on a failure only one step here: b answers a's own code, but c, already
  // waiting behind b, answers ZVX_E_ABORTED. Task e below, submitted once b has ended, does get
  // the code that b answered.
  const zvxSyncHandle indirect = Submit(Record({"c"}, ZVX_TASK_FORWARD_ERROR), &y_, nullptr);
  release_.Open();
  EXPECT_EQ(Wait(producer), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Wait(forwarding), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Wait(indirect), ZVX_E_ABORTED);

  EXPECT_EQ(Wait(Submit(Record({"d"}), &x_, &z_)), ZVX_E_ABORTED);
  EXPECT_EQ(Wait(Submit(Record({"e"}, ZVX_TASK_FORWARD_ERROR), &y_, nullptr)), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(scheduler_->WaitForDependency(&z_), ZVX_E_ABORTED);
  // A bare name is logged by the routine, and name:status at completion. Tasks b to e have only
  // the second, so their routines never ran, and completion sees -12 even where the handle answers
  // -5.
  EXPECT_EQ(Log(), "a a:-5 b:-12 c:-12 d:-12 e:-12");
}

TEST_F(Dependencies, AFailedOutputIsFreedOnceReportedAndRecycledOrWithItsOwner) {
  Submit(Record(Held("", ZVX_E_FAILED)), nullptr, &x_);
  const zvxSyncHandle reported = Submit(Record({}), &x_, &y_);
  release_.Open();
  EXPECT_EQ(Wait(reported), ZVX_E_ABORTED);
  scheduler_->RecycleTasks();
  // The wait answered the failure behind y_, so one recycling clears it and a new reader runs.
  // Nobody has waited for the producer of x_, whose failure therefore still aborts readers until
  // its owner is waited for.
  EXPECT_EQ(Wait(Submit(Record({}), &y_, nullptr)), ZVX_OK);

  scheduler_->WaitForOwnerTasks(&z_);
  EXPECT_EQ(Wait(Submit(Record({}), &x_, nullptr)), ZVX_E_ABORTED);
  scheduler_->WaitForOwnerTasks(this);
  EXPECT_EQ(Wait(Submit(Record({}), &x_, nullptr)), ZVX_OK);
}

TEST_F(Dependencies, ExceptionsAndCompletionResults) {
  // The parameter pack lets one lambda serve as a routine, called with two numbers, and as a
  // completion, called with none.
  const auto throws = [](auto...) -> zvxStatusCode { throw std::runtime_error("scripted"); };
  const auto fails = [] { return ZVX_E_LOCK_FAILED; };
  EXPECT_EQ(Wait(Submit(Record({.routine = throws}))), ZVX_E_FAILED);
  EXPECT_EQ(Wait(Submit(Record({.completion = throws}))), ZVX_OK);
  // The routine's failure wins over the completion's. A status returned by the completion counts
  // only if the routine succeeded, and then also aborts dependants.
  EXPECT_EQ(Wait(Submit(Record({.routine = throws, .completion = fails}))), ZVX_E_FAILED);
  EXPECT_EQ(Wait(Submit(Record({.completion = fails}), nullptr, &x_)), ZVX_E_LOCK_FAILED);
  EXPECT_EQ(Wait(Submit(Record({}), &x_, nullptr)), ZVX_E_ABORTED);
}

// Each waits for the completion routine of the one ahead, also of one that fails or is aborted behind another.
TEST_F(Dependencies, SerialTasksWaitForTheFailuresAheadOfThemAndDoNotShareThem) {
  std::atomic<bool> completed = false;
  Script failing = Held("a", ZVX_E_FAILED);
  failing.completion = [&] {
    // The pause widens the window in which a task started too early would find completed still
    // false and answer ZVX_E_INCONSISTENT.
    Linger();
    completed = true;
    return ZVX_OK;
  };
  Submit(Record(failing, ZVX_TASK_SERIAL));
  Submit(Record({"b", [&](uint32_t, uint32_t) { return completed ? ZVX_OK : ZVX_E_INCONSISTENT; }}, ZVX_TASK_SERIAL));
  // A gate of its own lets the producer of x_ fail while a still holds up the serial job.
  Gate fail;
  const auto failLater = [&](uint32_t, uint32_t) { return fail.Pass(), ZVX_E_FAILED; };
  const zvxSyncHandle producer = Submit(Record({.routine = failLater}), nullptr, &x_);
  const zvxSyncHandle aborted = Submit(Record({"c"}, ZVX_TASK_SERIAL), &x_, nullptr);
  const zvxSyncHandle last = Submit(Record({"d"}, ZVX_TASK_SERIAL));
  fail.Open();
  EXPECT_EQ(Wait(producer), ZVX_E_FAILED);
  entered_.Pass();
  Linger();
  EXPECT_EQ(Log(), "a");

  release_.Open();
  EXPECT_EQ(Wait(last), ZVX_OK);
  EXPECT_EQ(Wait(aborted), ZVX_E_ABORTED);
  EXPECT_EQ(Log(), "a a:-1 b b:0 c:-12 d d:0");
}

TEST_F(Dependencies, AnAbortedSerialTaskFinishesInItsTurn) {
  Gate fail;
  Submit(Record(Held("a"), ZVX_TASK_SERIAL));
  const auto failLater = [&](uint32_t, uint32_t) {
    fail.Pass();
    return ZVX_E_FAILED;
  };
  const zvxSyncHandle producer = Submit(Record({.routine = failLater}), nullptr, &x_);
  const zvxSyncHandle abortedLater = Submit(Record({"b"}, ZVX_TASK_SERIAL), &x_, nullptr);
  fail.Open();
  // The failure must be in place before c is submitted. Otherwise c would be aborted while
  // waiting, as b is, and not on submission.
  EXPECT_EQ(Wait(producer), ZVX_E_FAILED);
  const zvxSyncHandle abortedAtOnce = Submit(Record({"c"}, ZVX_TASK_SERIAL), &x_, nullptr);
  const zvxSyncHandle sound = Submit(Record({"d"}, ZVX_TASK_SERIAL));
  entered_.Pass();
  Linger();
  EXPECT_EQ(Log(), "a");

  release_.Open();
  EXPECT_EQ(Wait(sound), ZVX_OK);
  EXPECT_EQ(Wait(abortedLater), ZVX_E_ABORTED);
  EXPECT_EQ(Wait(abortedAtOnce), ZVX_E_ABORTED);
  EXPECT_EQ(Log(), "a a:0 b:-12 c:-12 d d:0");
}

TEST_F(Dependencies, AnAbortedTasksCompletionRoutineRunsWithoutTheMutex) {
  const auto waitForOtherWork = [this] {
    // Submitting and waiting from inside the completion needs the scheduler's mutex, so this would
    // hang if the aborting thread still held it.
    EXPECT_EQ(Wait(Submit(Record({"other"}))), ZVX_OK);
    return ZVX_OK;
  };
  Submit(Record(Held("", ZVX_E_FAILED)), nullptr, &x_);
  const zvxSyncHandle aborted = Submit(Record({.completion = waitForOtherWork}), &x_, nullptr);
  release_.Open();
  EXPECT_EQ(Wait(aborted), ZVX_E_ABORTED);
  EXPECT_EQ(Log(), "other other:0");
}

TEST_F(Dependencies, TheTableGrowsAndALongChainAbortsEachTaskOnce) {
  constexpr int kTasks = 700;
  // One row more than there are tasks, since task 699 reads row 699 and writes row 700.
  static const char values[kTasks + 1][kTaskDependencies] = {};
  std::atomic<int> completions = 0;
  const auto count = [&] {
    ++completions;
    return ZVX_OK;
  };
  // Held until the whole chain is submitted, so that all its outputs are pending at once and a
  // single failure has to travel through 700 tasks.
  zvxSyncHandle last = Submit(Record(Held("", ZVX_E_FAILED)), nullptr, &values[0][0]);
  for (int task = 0; task < kTasks; ++task) {
    ZVX_TASK_RECORD record = Record({.completion = count});
    for (size_t i = 0; i < kTaskDependencies; ++i) {
      record.src[i] = &values[task][i];
      record.dst[i] = &values[task + 1][i];
    }
    last = Submit(record);
  }
  release_.Open();
  EXPECT_EQ(Wait(last), ZVX_E_ABORTED);
  // From the second task on, each is tied to the one before by every slot, yet its completion must
  // run once and not once per slot.
  EXPECT_EQ(completions, kTasks);
}

}  // namespace
