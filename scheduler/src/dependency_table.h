// Which task produces which dependency value. An entry lives from its producer's submission to its success; that of a
// failed producer stays until it is freed, at the latest with the producer, so that later tasks which need the value
// fail too.
#pragma once

#include <vector>

#include "scheduler/src/scheduler_task.h"

struct zvxDependencyEntry {
  const void* value = nullptr;                 // null: the entry is free
  zvxStatusCode status = ZVX_W_STILL_RUNNING;  // or the producer's failure
  ZVX_SCHEDULER_TASK* producer = nullptr;
};

class DependencyTable {
 public:
  // Makes room for that many more entries; false when memory runs out.
  bool Reserve(size_t entries);

  // Links the task's inputs to their producers, aborts it if one of those has failed, and enters its outputs, for which
  // room must have been reserved.
  void RegisterTaskDependencies(ZVX_SCHEDULER_TASK& task);

  // Frees the entries of a task that has succeeded.
  void FreeOutputs(const ZVX_SCHEDULER_TASK& task);
  // Leaves the failure of a task in its entries.
  void MarkOutputsFailed(const ZVX_SCHEDULER_TASK& task);

  // Frees the entries of the failed producers that `matches` picks. Values are addresses, and come to mean other
  // objects once their owners have freed them.
  template <typename Predicate>
  void FreeFailedOutputs(Predicate matches) {
    for (zvxDependencyEntry& entry : entries_) {
      if (entry.status < 0 && matches(*entry.producer)) entry = {};
    }
  }

  // Null when no entry has that value, which is not null.
  const ZVX_SCHEDULER_TASK* FindProducer(const void* value) const;

  void Clear() { entries_.clear(); }

 private:
  zvxStatusCode LinkInputs(ZVX_SCHEDULER_TASK& task);
  void EnterOutputs(ZVX_SCHEDULER_TASK& task);

  std::vector<zvxDependencyEntry> entries_;
};
