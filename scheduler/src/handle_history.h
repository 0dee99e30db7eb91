// Draws the job numbers of a scheduler, and tells what a handle answers once it no longer names its object's present
// task. The latest 131,072 drawings are kept whole: the object that each was for and how its task ended, so that a
// forged handle among them answers ZVX_E_BAD_HANDLE and a failure that no wait had answered when it was freed is
// answered once. Of older numbers only the failures that have been freed are kept, a bit a number, so that none of
// them answers ZVX_OK. The record grows with use: 256 KiB of drawings and 512 KiB of bits at most.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "scheduler/src/sync_handle.h"
#include "zvx/status.h"

class HandleHistory {
 public:
  static constexpr uint32_t kRecentDrawings = 1u << 17;

  // Makes room for the next drawing; false when memory runs out.
  bool ReserveDrawing();
  // The handle of the next job number, drawn for the object. Room must have been reserved.
  zvxSyncHandle Draw(uint32_t taskIndex);

  // The handle's task failed and its object, whose latest drawing it is, has been freed. `unanswered` is the failure
  // when no wait has answered it; it is kept to be answered only while the handle is among the recent drawings, which
  // count from its drawing, not from the free. Once its number has come round again the record is another task's, and
  // stays so.
  void RecordFreedFailure(zvxSyncHandle handle, std::optional<zvxStatusCode> unanswered);

  // For a handle that does not name its object's present task: ZVX_OK when its task succeeded; a failure that no wait
  // had answered; otherwise ZVX_E_BAD_HANDLE, for a freed failure and for a handle that was never drawn: a job number
  // not drawn, or drawn for another object among the recent drawings. An older forged handle answers ZVX_E_BAD_HANDLE
  // where the task that drew its number failed and was freed, and ZVX_OK otherwise, also while that task holds its
  // object.
  zvxStatusCode AnswerOf(zvxSyncHandle handle) const;
  // The same, and a failure that no wait had answered is used up: the handle answers ZVX_E_BAD_HANDLE from then on.
  zvxStatusCode TakeAnswerOf(zvxSyncHandle handle);

  // Back to no drawing at all, and the memory given back.
  void Clear();

 private:
  static constexpr uint32_t kFateBits = 16 - kTaskIndexBits;

  // What became of the task of a drawing. From kFirstUnanswered on, a fate is a failure that no wait has answered:
  // ZVX_E_FAILED, and so on down.
  static constexpr uint16_t kDrawn = 0;  // in progress, finished or failed, but not freed
  static constexpr uint16_t kFreed = 1;  // a failure that has been answered and freed
  static constexpr uint16_t kFirstUnanswered = 2;
  static constexpr uint16_t kLastFate = (1u << kFateBits) - 1;

  // Every status of the library fits; another is kept as ZVX_E_FAILED, a failure without a code of its own.
  static constexpr uint16_t FateOfUnanswered(zvxStatusCode failure) {
    const int64_t fate = int64_t{kFirstUnanswered} - 1 - failure;
    return static_cast<uint16_t>(fate <= kLastFate ? fate : kFirstUnanswered);
  }
  static constexpr zvxStatusCode StatusOfUnanswered(uint16_t fate) {
    return static_cast<zvxStatusCode>(int32_t{kFirstUnanswered} - 1 - fate);
  }

  struct Entry {
    uint16_t taskIndex : kTaskIndexBits = 0;
    uint16_t fate : kFateBits = kDrawn;
  };
  static_assert(sizeof(Entry) == 2);

  // The bits of freed failures come in blocks of 4 KiB, each made when the first of its numbers is drawn.
  static constexpr uint32_t kNumbersPerBlock = 1u << 15;
  using FailureBlock = std::bitset<kNumbersPerBlock>;
  static constexpr size_t kFailureBlocks = kLastJobId / kNumbersPerBlock + 1;

  static constexpr uint64_t kNeverDrawn = UINT64_MAX;
  // How many drawings ago the number was drawn last.
  uint64_t AgeOf(uint32_t jobId) const;
  Entry& RecentEntry(uint64_t age) { return recent_[(drawings_ - 1 - age) % kRecentDrawings]; }
  const Entry& RecentEntry(uint64_t age) const { return recent_[(drawings_ - 1 - age) % kRecentDrawings]; }
  FailureBlock* BlockOf(uint32_t jobId) const { return failureBlocks_[jobId / kNumbersPerBlock].get(); }
  static size_t BitOf(uint32_t jobId) { return jobId % kNumbersPerBlock; }

  uint64_t drawings_ = 0;
  uint32_t lastJobId_ = 0;
  std::vector<Entry> recent_;                      // by drawing, modulo kRecentDrawings
  std::array<uint64_t, kMaxTasks> lastDrawing_{};  // by task index: the count of drawings before the object's latest
  std::array<std::unique_ptr<FailureBlock>, kFailureBlocks> failureBlocks_;  // by job number: freed failures
};
