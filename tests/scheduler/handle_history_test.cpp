// The record of job numbers on its own: which handles answer what as the numbers are drawn, come round and are freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "scheduler/src/handle_history.h"
#include "scheduler/src/sync_handle.h"

namespace {

zvxSyncHandle Draw(HandleHistory& history, uint32_t taskIndex) {
  EXPECT_TRUE(history.ReserveDrawing());
  return history.Draw(taskIndex);
}

void DrawMany(HandleHistory& history, uint32_t count, uint32_t taskIndex) {
  for (uint32_t drawing = 0; drawing < count; ++drawing) Draw(history, taskIndex);
}

// After 0x3FFFFF submissions a job number comes round again, perhaps for another object.
TEST(HandleHistory, KeepsEachUnansweredFailureUntilItsHandleIsAskedOrItsNumberComesRound) {
  HandleHistory history;
  const zvxSyncHandle freed = Draw(history, 3);
  EXPECT_EQ(history.TakeAnswerOf(freed), ZVX_OK);
  history.RecordFreedFailure(freed, std::nullopt);
  EXPECT_EQ(history.TakeAnswerOf(freed), ZVX_E_BAD_HANDLE);

  const zvxSyncHandle unanswered = Draw(history, 3);
  history.RecordFreedFailure(unanswered, ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(history.AnswerOf(unanswered), ZVX_E_INCOMPATIBLE_CONFIG) << "a poll answers nobody";
  EXPECT_EQ(history.TakeAnswerOf(unanswered), ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(history.TakeAnswerOf(unanswered), ZVX_E_BAD_HANDLE);

  // Any status of the library is kept as it is.
  const std::pair<zvxStatusCode, zvxStatusCode> kept[] = {{ZVX_E_FAILED, ZVX_E_FAILED},
                                                          {ZVX_E_INCONSISTENT, ZVX_E_INCONSISTENT},
                                                          {zvxStatusCode{-62}, zvxStatusCode{-62}},
                                                          {zvxStatusCode{-63}, ZVX_E_FAILED},
                                                          {ZVX_E_NEED_MORE_INPUT_SUBMITTED, ZVX_E_FAILED}};
  for (const auto& [failure, answer] : kept) {
    const zvxSyncHandle handle = Draw(history, 3);
    history.RecordFreedFailure(handle, failure);
    EXPECT_EQ(history.TakeAnswerOf(handle), answer) << failure;
  }

  const zvxSyncHandle earlier = Draw(history, 3);
  history.RecordFreedFailure(earlier, ZVX_E_ABORTED);
  DrawMany(history, kLastJobId - 1, 4);
  const zvxSyncHandle reused = Draw(history, 5);
  ASSERT_EQ(JobIdOf(reused), JobIdOf(earlier));
  EXPECT_EQ(history.TakeAnswerOf(earlier), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(history.TakeAnswerOf(reused), ZVX_OK);
}

// A failed task may stay unfreed while its job number comes round for another object's task.
TEST(HandleHistory, AFailureFreedAfterItsNumberCameRoundLeavesTheNewTaskAlone) {
  HandleHistory history;
  const zvxSyncHandle failed = Draw(history, 3);
  DrawMany(history, kLastJobId - 1, 4);
  const zvxSyncHandle succeeded = Draw(history, 5);
  ASSERT_EQ(JobIdOf(succeeded), JobIdOf(failed));
  history.RecordFreedFailure(failed, ZVX_E_INCOMPATIBLE_CONFIG);
  EXPECT_EQ(history.TakeAnswerOf(succeeded), ZVX_OK);
  EXPECT_EQ(history.TakeAnswerOf(succeeded), ZVX_OK);
  DrawMany(history, HandleHistory::kRecentDrawings, 4);
  EXPECT_EQ(history.TakeAnswerOf(succeeded), ZVX_OK);
}

// Beyond the recent drawings a number keeps only whether a failure of it was freed.
TEST(HandleHistory, AnOlderHandleAnswersOnlyWhetherItsFailureWasFreed) {
  HandleHistory history;
  const zvxSyncHandle freedEarly = Draw(history, 3), unanswered = Draw(history, 4), freedLate = Draw(history, 5),
                      succeeded = Draw(history, 6);
  history.RecordFreedFailure(freedEarly, std::nullopt);
  history.RecordFreedFailure(unanswered, ZVX_E_BUFFER_TOO_SMALL);
  const zvxSyncHandle forgedRecent = MakeSyncHandle(JobIdOf(succeeded), 7);
  EXPECT_EQ(history.AnswerOf(forgedRecent), ZVX_E_BAD_HANDLE);
  DrawMany(history, HandleHistory::kRecentDrawings - 4, 8);
  EXPECT_EQ(history.AnswerOf(unanswered), ZVX_E_BUFFER_TOO_SMALL) << "among the oldest recent drawings";
  DrawMany(history, 4, 8);
  history.RecordFreedFailure(freedLate, ZVX_E_ABORTED);

  const zvxSyncHandle neverDrawn = MakeSyncHandle(JobIdOf(Draw(history, 9)) + 1, 9);
  const std::pair<zvxSyncHandle, zvxStatusCode> answers[] = {{freedEarly, ZVX_E_BAD_HANDLE},
                                                             {unanswered, ZVX_E_BAD_HANDLE},
                                                             {freedLate, ZVX_E_BAD_HANDLE},
                                                             {succeeded, ZVX_OK},
                                                             {forgedRecent, ZVX_OK},
                                                             {neverDrawn, ZVX_E_BAD_HANDLE},
                                                             {MakeSyncHandle(0, 9), ZVX_E_BAD_HANDLE}};
  for (const auto& [handle, answer] : answers) {
    EXPECT_EQ(history.AnswerOf(handle), answer) << std::hex << handle;
    EXPECT_EQ(history.TakeAnswerOf(handle), answer) << std::hex << handle;
  }

  history.Clear();
  EXPECT_EQ(history.AnswerOf(succeeded), ZVX_E_BAD_HANDLE);
  EXPECT_EQ(Draw(history, 2), MakeSyncHandle(1, 2));
}

// The bounds of the recent drawings and of a round of numbers, each where the record changes its answer. A task of
// index 3 fails, and is freed as a failure that no wait has answered some drawings after its own; its handles are
// asked some drawings later. The other tasks, of index 4, succeed, and one of them draws the failed task's number
// when that comes round.
TEST(HandleHistory, AnswersAtTheBoundsOfTheRecentDrawingsAndOfARound) {
  constexpr uint32_t kRecent = HandleHistory::kRecentDrawings, kRound = kLastJobId;
  constexpr zvxStatusCode kFailure = ZVX_E_ABORTED;
  struct Case {
    const char* what;
    uint32_t drawnBeforeFree;  // after the failed task's own drawing
    uint32_t drawnAfterFree;
    zvxStatusCode failed;      // the failed task's handle
    zvxStatusCode sameNumber;  // its job number with index 4: forged, or the task that drew the number again
  };
  constexpr Case kCases[] = {
      {"freed and asked among the recent drawings", 0, kRecent - 1, kFailure, ZVX_E_BAD_HANDLE},
      {"freed as the oldest recent drawing", kRecent - 1, 0, kFailure, ZVX_E_BAD_HANDLE},
      {"freed among them, asked beyond them", 0, kRecent, ZVX_E_BAD_HANDLE, ZVX_E_BAD_HANDLE},
      // The latest drawing lies where the entry of the failure would, a whole ring of drawings on.
      {"freed just beyond them", kRecent, 0, ZVX_E_BAD_HANDLE, ZVX_E_BAD_HANDLE},
      {"freed just before its number comes round", kRound - 1, 0, ZVX_E_BAD_HANDLE, ZVX_E_BAD_HANDLE},
      {"freed once another task has drawn its number", kRound, kRecent, ZVX_OK, ZVX_OK},
      // That the failure was freed belongs to its own round, not to the task that draws the number next.
      {"freed a round before another task draws its number", 0, kRound + kRecent, ZVX_OK, ZVX_OK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HandleHistory history;
    const zvxSyncHandle failed = Draw(history, 3);
    zvxSyncHandle latest = failed;
    const auto drawMany = [&](uint32_t count) {
      for (uint32_t drawing = 0; drawing < count; ++drawing) latest = Draw(history, 4);
    };
    drawMany(c.drawnBeforeFree);
    history.RecordFreedFailure(failed, kFailure);
    drawMany(c.drawnAfterFree);
    ASSERT_NE(latest, failed);

    const std::pair<zvxSyncHandle, zvxStatusCode> answers[] = {
        {failed, c.failed}, {MakeSyncHandle(JobIdOf(failed), 4), c.sameNumber}, {latest, ZVX_OK}};
    for (const auto& [handle, answer] : answers) {
      EXPECT_EQ(history.AnswerOf(handle), answer) << std::hex << handle;
      EXPECT_EQ(history.TakeAnswerOf(handle), answer) << std::hex << handle;
      EXPECT_EQ(history.AnswerOf(handle), answer == kFailure ? ZVX_E_BAD_HANDLE : answer) << std::hex << handle;
    }
  }
}

}  // namespace
