/*
 * Brackets a wait with two short locked sections: FindOrList looks for a kept failure or lists the
 * wait, and Settle unlists it and decides its answer. Between them the mutex is free, and the list
 * lets StopAnswering mark waits that are still running.
 */
#include "plugin/answered_failures.h"

#include <algorithm>

std::optional<zvxStatusCode> AnsweredFailures::FindOrList(Waiting& waiting) {
  const ZvxAutoMutex lock(mutex_);
  if (const auto kept = FindKept(waiting.task); kept != kept_.end()) return kept->second;
  waiting.next = std::exchange(waits_, &waiting);
  return std::nullopt;
}

zvxStatusCode AnsweredFailures::Settle(Waiting& waiting, zvxStatusCode answer) {
  const ZvxAutoMutex lock(mutex_);
  // Other threads may have listed waits in front of this one, so the search starts at the head.
  // The entry must leave the list before any return, since it lies on the caller's stack.
  Waiting** link = &waits_;
  while (*link != &waiting) link = &(*link)->next;
  *link = waiting.next;
  if (waiting.stopped) return answer;
  if (const auto kept = FindKept(waiting.task); kept != kept_.end()) return kept->second;
  if (waiting.task == 0 || answer >= ZVX_OK || answer == ZVX_E_BAD_HANDLE) return answer;
  // Dropping the oldest entry keeps the vector within its reserved capacity, so the insertion
  // below never reallocates.
  if (kept_.size() == kMostKept) kept_.erase(kept_.begin());
  kept_.emplace_back(waiting.task, answer);
  return answer;
}

void AnsweredFailures::StopAnswering(zvxSyncHandle task) {
  const ZvxAutoMutex lock(mutex_);
  std::erase_if(kept_, [task](const Kept& kept) { return kept.first == task; });
  for (Waiting* wait = waits_; wait; wait = wait->next) wait->stopped |= wait->task == task;
}

std::vector<AnsweredFailures::Kept>::const_iterator AnsweredFailures::FindKept(zvxSyncHandle task) const {
  return std::ranges::find(kept_, task, &Kept::first);
}
