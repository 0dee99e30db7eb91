// The failures that a plug-in's ExecuteTask has answered and its host has not freed yet. The scheduler cannot be told
// which task FreeTaskResources names, so it frees a failed task once the host has had the failure back and then called
// FreeTaskResources for any task, or had another failure back; the plug-in answers each failure it keeps meanwhile, as
// often as asked, until the host frees that task.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "shared/os/mutex.h"
#include "zvx/status.h"
#include "zvx/types.h"

class AnsweredFailures {
 public:
  // As many as a session has task slots. Beyond that the oldest is left to the scheduler.
  static constexpr size_t kMostKept = 1024;

  // The failure that was answered for the task, while it is kept.
  std::optional<zvxStatusCode> Find(zvxSyncHandle task) const;
  // Keeps the answer when it is a failure of the task: an error other than ZVX_E_BAD_HANDLE, which tells that the
  // scheduler has none for it.
  void Keep(zvxSyncHandle task, zvxStatusCode answer);
  // For a task that the host has freed, and for a handle that names a new task once its job number has come round.
  void StopAnswering(zvxSyncHandle task);

 private:
  // A host should call one plug-in from one thread at a time, but nothing may break when it does not.
  mutable ZvxMutex mutex_;
  std::deque<std::pair<zvxSyncHandle, zvxStatusCode>> kept_;  // the oldest first
};
