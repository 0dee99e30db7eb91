// What a handle answers once its task object has gone on to other tasks. For each job number it keeps the object that
// the number was drawn for and how that task ended, two bytes a number whatever the host does, so that a failure that
// no wait has answered is kept until its handle is asked for or its number comes round again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scheduler/src/sync_handle.h"
#include "zvx/status.h"

class HandleHistory {
 public:
  // Throws std::bad_alloc.
  void Open() { entries_.assign(kLastJobId + 1, Entry{}); }
  void Close() { entries_ = {}; }

  // The handle now names its object's task, in progress, finished or failed.
  void Draw(zvxSyncHandle handle) { entries_[JobIdOf(handle)] = {static_cast<uint16_t>(TaskIndexOf(handle)), kDrawn}; }

  // The handle's task failed and its object has been freed. `unanswered` is the failure when no wait has answered it.
  void Forget(zvxSyncHandle handle, std::optional<zvxStatusCode> unanswered) {
    entries_[JobIdOf(handle)].fate = unanswered ? FateOfUnanswered(*unanswered) : kFreed;
  }

  // For a handle that does not name its object's present task: ZVX_OK when its task succeeded; a failure that no wait
  // had answered, once when `answers`; otherwise ZVX_E_BAD_HANDLE, for a freed failure and for a handle that was never
  // issued: a job number not drawn, or drawn for another object.
  zvxStatusCode EarlierUse(zvxSyncHandle handle, bool answers) {
    Entry& entry = entries_[JobIdOf(handle)];
    if (entry.fate == kNeverDrawn || entry.taskIndex != TaskIndexOf(handle)) return ZVX_E_BAD_HANDLE;
    if (entry.fate == kDrawn) return ZVX_OK;
    if (entry.fate == kFreed) return ZVX_E_BAD_HANDLE;
    const zvxStatusCode failure = StatusOfUnanswered(entry.fate);
    if (answers) entry.fate = kFreed;
    return failure;
  }

 private:
  static constexpr uint32_t kFateBits = 16 - kTaskIndexBits;

  // What became of the task of a job number. From kFirstUnanswered on, a fate is a failure that no wait has answered:
  // ZVX_E_FAILED, and so on down.
  static constexpr uint16_t kNeverDrawn = 0;
  static constexpr uint16_t kDrawn = 1;  // in progress, finished or failed, but not freed
  static constexpr uint16_t kFreed = 2;  // a failure that has been answered and freed
  static constexpr uint16_t kFirstUnanswered = 3;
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
    uint16_t fate : kFateBits = kNeverDrawn;
  };
  static_assert(sizeof(Entry) == 2);

  std::vector<Entry> entries_;  // by job number
};
