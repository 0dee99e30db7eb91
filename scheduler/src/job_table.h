// The jobs that have unfinished tasks. A job is the set of tasks with the same routine and routine state.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "scheduler/src/sync_handle.h"
#include "scheduler/src/task_record.h"

class ZVX_SCHEDULER_TASK;

struct zvxSchedulerJob {
  bool IsFree() const { return outstanding == 0; }

  void* routineState = nullptr;
  zvxTaskRoutine routine = nullptr;
  uint32_t threadingPolicy = 0;
  uint32_t outstanding = 0;                  // tasks submitted and not yet finished
  uint32_t slotMask = 0;                     // thread slots in use, unless the tasks count their own
  ZVX_SCHEDULER_TASK* lastSerial = nullptr;  // the latest serial task, while it is unfinished
};

class JobTable {
 public:
  // The record's job. A new entry stays free until a task is counted in it.
  zvxStatusCode FindOrAddJob(const ZVX_TASK_RECORD& record, zvxSchedulerJob*& job) {
    while (inUse_ > 0 && jobs_[inUse_ - 1].IsFree()) --inUse_;
    zvxSchedulerJob* const end = jobs_.data() + inUse_;

    job = std::find_if(jobs_.data(), end, [&](const zvxSchedulerJob& known) {
      return !known.IsFree() && known.routineState == record.entry.routineState &&
             known.routine == record.entry.routine;
    });
    if (job != end) return job->threadingPolicy == record.threadingPolicy ? ZVX_OK : ZVX_E_INVALID_CONFIG;

    job = std::ranges::find_if(jobs_.data(), end, &zvxSchedulerJob::IsFree);
    if (job == end) {
      if (inUse_ == jobs_.size()) return ZVX_W_SCHEDULER_FULL;
      ++inUse_;
    }
    *job = {record.entry.routineState, record.entry.routine, record.threadingPolicy};
    return ZVX_OK;
  }

  void Clear() { inUse_ = 0; }

 private:
  std::array<zvxSchedulerJob, kMaxTasks> jobs_;
  size_t inUse_ = 0;  // a high-water mark
};
