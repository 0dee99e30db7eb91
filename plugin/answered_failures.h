// The failures that a plug-in's ExecuteTask has answered and its host has not freed yet. The scheduler cannot be told
// which task FreeTaskResources names, so it frees a failed task once the host has had the failure back and then called
// FreeTaskResources for any task, or had another failure back; the plug-in answers each failure it keeps meanwhile, as
// often as asked, until the host frees that task.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/os/mutex.h"
#include "zvx/status.h"
#include "zvx/types.h"

class AnsweredFailures {
 public:
  // As many as a session has task slots. Beyond that the oldest is left to the scheduler.
  static constexpr size_t kMostKept = 1024;

  // All the room is taken here, so that an answer allocates nothing and cannot fail.
  AnsweredFailures() { kept_.reserve(kMostKept); }
  AnsweredFailures(const AnsweredFailures&) = delete;
  AnsweredFailures& operator=(const AnsweredFailures&) = delete;

  // What ExecuteTask answers: the failure kept for the task, or else what `wait` answers, kept when it is a failure of
  // the task (an error other than ZVX_E_BAD_HANDLE, which tells that the scheduler has none for it). The wait runs
  // unlocked, and the lookup, the wait and the keeping hold as one step against calls on other threads: a
  // StopAnswering of the task during the wait leaves its answer unkept, and where another ExecuteTask of the task has
  // kept a failure meanwhile, that failure is the answer.
  template <typename Wait>
  zvxStatusCode Answer(zvxSyncHandle task, Wait&& wait) {
    static_assert(std::is_nothrow_invocable_r_v<zvxStatusCode, Wait>, "a wait that throws would stay listed");
    Waiting waiting{task};
    if (const std::optional<zvxStatusCode> kept = FindOrList(waiting)) return *kept;
    return Settle(waiting, std::forward<Wait>(wait)());
  }
  // For a task that the host has freed, and for a handle that names a new task once its job number has come round.
  void StopAnswering(zvxSyncHandle task);

 private:
  // A wait under way, listed on its caller's stack.
  struct Waiting {
    zvxSyncHandle task;
    bool stopped = false;  // by a StopAnswering of the task after the wait began
    Waiting* next = nullptr;
  };
  using Kept = std::pair<zvxSyncHandle, zvxStatusCode>;

  // The failure kept for the task, or else none, and the wait is listed.
  std::optional<zvxStatusCode> FindOrList(Waiting& waiting);
  zvxStatusCode Settle(Waiting& waiting, zvxStatusCode answer);
  std::vector<Kept>::const_iterator FindKept(zvxSyncHandle task) const;

  // A host should call one plug-in from one thread at a time, but nothing may break when it does not.
  ZvxMutex mutex_;
  std::vector<Kept> kept_;    // the oldest first
  Waiting* waits_ = nullptr;  // in any order
};
