#include "plugin/answered_failures.h"

#include <algorithm>

std::optional<zvxStatusCode> AnsweredFailures::Find(zvxSyncHandle task) const {
  const ZvxAutoMutex lock(mutex_);
  const auto kept = std::ranges::find(kept_, task, &std::pair<zvxSyncHandle, zvxStatusCode>::first);
  return kept == kept_.end() ? std::nullopt : std::optional(kept->second);
}

void AnsweredFailures::Keep(zvxSyncHandle task, zvxStatusCode answer) {
  if (task == 0 || answer >= ZVX_OK || answer == ZVX_E_BAD_HANDLE) return;
  const ZvxAutoMutex lock(mutex_);
  if (kept_.size() == kMostKept) kept_.pop_front();
  kept_.emplace_back(task, answer);
}

void AnsweredFailures::StopAnswering(zvxSyncHandle task) {
  const ZvxAutoMutex lock(mutex_);
  std::erase_if(kept_, [task](const auto& kept) { return kept.first == task; });
}
