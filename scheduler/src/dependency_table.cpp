/*
 * Turns the addresses that tasks name as inputs and outputs into links between the tasks.
 * Registration matches inputs against the entries of earlier producers, then enters the task's own
 * outputs and notes their positions in the task. Success or failure later reaches the entries
 * through those positions, so a live entry must not move; registration drops only free ones at the
 * end.
 */
#include "scheduler/src/dependency_table.h"

#include <algorithm>
#include <array>
#include <new>

bool DependencyTable::Reserve(size_t entries) try {
  entries_.reserve(entries_.size() + entries);
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

// Inputs go first, so that a task naming one value as both input and output does not wait on
// itself. A failed input is reported last, once the outputs have their entries.
void DependencyTable::RegisterTaskDependencies(ZVX_SCHEDULER_TASK& task) {
  while (!entries_.empty() && !entries_.back().value) entries_.pop_back();
  const zvxStatusCode inputFailure = LinkInputs(task);
  EnterOutputs(task);
  if (inputFailure != ZVX_OK) task.OnDependencyResolved(inputFailure);
}

// An input takes the first entry with its value. One without an entry is satisfied already.
zvxStatusCode DependencyTable::LinkInputs(ZVX_SCHEDULER_TASK& task) {
  zvxStatusCode failure = ZVX_OK;
  auto unmatched = std::to_array(task.Record().src);
  for (const zvxDependencyEntry& entry : entries_) {
    const auto input = std::ranges::find(unmatched, entry.value);
    // A free entry's null would otherwise match an unused input, which is null too.
    if (!entry.value || input == unmatched.end()) continue;
    *input = nullptr;
    if (entry.status < 0) {
      failure = entry.status;
    } else {
      entry.producer->AddDependent(task, input - unmatched.begin());
    }
  }
  return failure;
}

void DependencyTable::EnterOutputs(ZVX_SCHEDULER_TASK& task) {
  size_t index = 0;
  for (size_t output = 0; output < kTaskDependencies; ++output) {
    const void* const value = task.Record().dst[output];
    if (!value) continue;
    while (index < entries_.size() && entries_[index].value) ++index;
    if (index == entries_.size()) entries_.emplace_back();
    entries_[index] = {.value = value, .producer = &task};
    task.outputEntries[output] = index;
  }
}

void DependencyTable::FreeOutputs(const ZVX_SCHEDULER_TASK& task) {
  for (size_t output = 0; output < kTaskDependencies; ++output) {
    if (task.Record().dst[output]) entries_[task.outputEntries[output]] = {};
  }
}

void DependencyTable::MarkOutputsFailed(const ZVX_SCHEDULER_TASK& task) {
  for (size_t output = 0; output < kTaskDependencies; ++output) {
    if (task.Record().dst[output]) entries_[task.outputEntries[output]].status = task.State();
  }
}

// The first entry with the value counts, also when its producer has failed.
const ZVX_SCHEDULER_TASK* DependencyTable::FindProducer(const void* value) const {
  const auto entry = std::ranges::find(entries_, value, &zvxDependencyEntry::value);
  return entry == entries_.end() ? nullptr : entry->producer;
}
