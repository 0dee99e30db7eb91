// The answers that the plug-in keeps for ExecuteTask. A wait stands for the scheduler's; what it does besides
// answering is what a host does on another thread while ExecuteTask waits.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "plugin/answered_failures.h"

namespace {

constexpr zvxSyncHandle kTask = 0x1C05, kOtherTask = 0x2C05;

// The answer of an ExecuteTask whose wait does `meanwhile` and then answers `scheduler`.
zvxStatusCode Execute(
    AnsweredFailures& answers, zvxSyncHandle task, zvxStatusCode scheduler,
    const std::function<void()>& meanwhile = [] {}) {
  return answers.Answer(task, [&]() noexcept {
    meanwhile();
    return scheduler;
  });
}

TEST(AnsweredFailures, KeepEachFailureOfATaskUntilItIsFreed) {
  struct Case {
    zvxSyncHandle task;
    zvxStatusCode first;
    bool kept;
  };
  for (const Case& c : {Case{kTask, ZVX_E_BUFFER_TOO_SMALL, true}, Case{kTask, ZVX_E_ABORTED, true},
                        Case{kTask, ZVX_OK, false}, Case{kTask, ZVX_W_SCHEDULER_FULL, false},
                        Case{kTask, ZVX_E_BAD_HANDLE, false}, Case{0, ZVX_E_NULL_POINTER, false}}) {
    SCOPED_TRACE(testing::Message() << "task " << c.task << ", first answer " << c.first);
    AnsweredFailures answers;
    EXPECT_EQ(Execute(answers, c.task, c.first), c.first);
    EXPECT_EQ(Execute(answers, c.task, ZVX_E_BAD_HANDLE), c.kept ? c.first : ZVX_E_BAD_HANDLE);
    answers.StopAnswering(kOtherTask);
    EXPECT_EQ(Execute(answers, c.task, ZVX_E_BAD_HANDLE), c.kept ? c.first : ZVX_E_BAD_HANDLE);
    answers.StopAnswering(c.task);
    EXPECT_EQ(Execute(answers, c.task, ZVX_E_BAD_HANDLE), ZVX_E_BAD_HANDLE);
  }
}

TEST(AnsweredFailures, LeaveTheOldestToTheSchedulerBeyondTheirLimit) {
  AnsweredFailures answers;
  for (zvxSyncHandle task = 1; task <= AnsweredFailures::kMostKept + 1; ++task) {
    EXPECT_EQ(Execute(answers, task, ZVX_E_BUFFER_TOO_SMALL), ZVX_E_BUFFER_TOO_SMALL);
  }
  EXPECT_EQ(Execute(answers, 1, ZVX_E_BAD_HANDLE), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(Execute(answers, 2, ZVX_E_BAD_HANDLE), ZVX_E_BUFFER_TOO_SMALL);
}

// The host frees the task on another thread, or a submission draws its handle anew, while an ExecuteTask of it waits.
TEST(AnsweredFailures, AFreeDuringTheWaitHolds) {
  AnsweredFailures answers;
  const auto freeOnAnotherThread = [&] { std::jthread([&] { answers.StopAnswering(kTask); }).join(); };
  EXPECT_EQ(Execute(answers, kTask, ZVX_E_BUFFER_TOO_SMALL, freeOnAnotherThread), ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Execute(answers, kTask, ZVX_E_BAD_HANDLE), ZVX_E_BAD_HANDLE) << "the freed failure was kept";

  EXPECT_EQ(Execute(answers, kTask, ZVX_E_BUFFER_TOO_SMALL, [&] { answers.StopAnswering(kOtherTask); }),
            ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Execute(answers, kTask, ZVX_E_BAD_HANDLE), ZVX_E_BUFFER_TOO_SMALL) << "another task's free";
}

// Two ExecuteTasks of one failed task: the scheduler frees it once the first has its answer, and may answer the second
// ZVX_E_BAD_HANDLE.
TEST(AnsweredFailures, AFailureAnsweredDuringAWaitIsThatWaitsAnswer) {
  AnsweredFailures answers;
  zvxStatusCode inner = ZVX_OK;
  const zvxStatusCode outer =
      Execute(answers, kTask, ZVX_E_BAD_HANDLE, [&] { inner = Execute(answers, kTask, ZVX_E_BUFFER_TOO_SMALL); });
  EXPECT_EQ(inner, ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(outer, ZVX_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(Execute(answers, kTask, ZVX_E_BAD_HANDLE), ZVX_E_BUFFER_TOO_SMALL);
}

}  // namespace
