// One task object: the scheduler's copy of a record, and how far its work has come. The scheduler's mutex guards all of
// it but the done event and the record, which does not change while the task is in progress.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "scheduler/src/dependency_item.h"
#include "scheduler/src/job_table.h"
#include "scheduler/src/sync_handle.h"
#include "shared/os/event.h"

// One routine call, on its way from the choice of the task to the bookkeeping afterwards.
struct zvxSchedulerCallRecord {
  zvxSyncHandle handle = 0;
  ZVX_TASK_RECORD* record = nullptr;
  uint32_t threadSlot = 0;
  uint32_t callNumber = 0;
  zvxStatusCode result = ZVX_OK;
  uint64_t startStamp = 0;  // the time-stamp counter when the call was handed out
  uint64_t cycles = 0;      // ticks spent in the routine
};

// Where a task was submitted, for the debugger.
struct SourcePosition {
  const char* file = nullptr;
  int32_t line = 0;
};

// A task first works, until a call completes or fails it or an input's failure aborts it. It stays in progress beyond
// that, until the scheduler has run its completion routine and calls Finish.
class ZVX_SCHEDULER_TASK final : public zvxDependencyItem<kTaskDependencies> {
 public:
  // The input that the scheduler uses to chain the serial tasks of a job.
  static constexpr size_t kSerialSlot = kTaskDependencies - 1;

  // What the tasks of one scheduler keep up to date for it.
  struct Ledger {
    uint32_t workingDedicated = 0;
    uint32_t workingNormal = 0;
    // Aborted tasks whose turn for the completion routine has come. It has room for all tasks, so adding cannot fail.
    std::vector<ZVX_SCHEDULER_TASK*> readyToAbort;
  };

  ZVX_SCHEDULER_TASK(uint32_t index, Ledger& ledger) : index_(index), ledger_(ledger) {}

  // Takes the object into use for a task of `job`, behind the job's latest task if that is serial.
  void Start(const ZVX_TASK_RECORD& record, uint32_t jobId, zvxSchedulerJob& job, SourcePosition source);

  // Hands out a call when the task can take one more thread at the time stamp `now`.
  bool TryTakeTask(zvxSchedulerCallRecord& call, uint32_t threadNumber, uint64_t now);
  // Books a call that has returned. True when its result may have given other threads something to do.
  bool EndCall(const zvxSchedulerCallRecord& call);
  // Also keeps the idle result of a call that is running now from setting the mark.
  void ResetIdleMark();

  void OnDependencyResolved(zvxStatusCode status) override;

  // Called without the mutex.
  zvxStatusCode CallCompletionRoutine(zvxStatusCode status) const;
  // What the completion routine and the dependants are told.
  zvxStatusCode ReportedStatus() const { return use_.aborted ? ZVX_E_ABORTED : status_; }
  // Publishes the outcome to the handle's waiters and the dependants, and leaves the job.
  void Finish(zvxStatusCode completionResult);
  // Makes a failed task's object reusable, and the handle no longer names it. Answers the failure when no wait has
  // answered it yet.
  std::optional<zvxStatusCode> Free();

  const ZVX_TASK_RECORD& Record() const { return record_; }
  uint32_t Index() const { return index_; }
  uint32_t JobId() const { return jobId_; }
  zvxSyncHandle Handle() const { return MakeSyncHandle(jobId_, index_); }
  // ZVX_W_STILL_RUNNING while in progress; then ZVX_OK or the failure.
  zvxStatusCode State() const { return state_; }
  bool IsInProgress() const { return state_ == ZVX_W_STILL_RUNNING; }
  bool IsWorking() const { return status_ == ZVX_ROUTINE_CONTINUE; }
  bool IsReadyToFinish() const { return !IsWorking() && use_.threadsInside == 0; }
  bool HasPolicy(uint32_t bit) const { return (record_.threadingPolicy & bit) != 0; }
  // A waiter keeps the object from its next use, which would reset the done event under it.
  bool IsReusable() const { return state_ == ZVX_OK && waiters == 0; }

  Kelp::Event done;  // manual reset
  uint32_t waiters = 0;
  // How far the host has come with a failure: a wait has answered it since the last recycling, and a recycling has
  // freed its outputs' entries, so that they abort no further task.
  bool failureReported = false;
  bool outputsFreed = false;
  std::array<size_t, kTaskDependencies> outputEntries = {};  // indices into the dependency table
  ZVX_SCHEDULER_TASK* next = nullptr;                        // in its TaskList

 private:
  // Cleared for each use of the object.
  struct Use {
    zvxSchedulerJob* job = nullptr;
    SourcePosition source;
    uint32_t threadsInside = 0;
    uint32_t slotMask = 0;
    uint32_t callCounter = 0;
    bool idle = false;
    bool aborted = false;
    uint64_t lastTake = 0;
    uint64_t wakeStamp = 0;  // an idle result of a call that started before this is out of date
  };

  void ChainBehind(ZVX_SCHEDULER_TASK& predecessor);
  void StopWorking(zvxStatusCode status);
  void Abort(zvxStatusCode inputStatus);
  bool IsResting(uint64_t now) const;
  std::optional<uint32_t> GetThreadSlot();
  uint32_t& SlotMask() { return HasPolicy(ZVX_TASK_OWN_SLOTS) ? use_.slotMask : use_.job->slotMask; }
  uint32_t& WorkingCount() { return HasPolicy(ZVX_TASK_DEDICATED) ? ledger_.workingDedicated : ledger_.workingNormal; }

  const uint32_t index_;
  Ledger& ledger_;
  uint32_t jobId_ = 0;  // 0 once the task has succeeded or been freed
  zvxStatusCode state_ = ZVX_OK;
  zvxStatusCode status_ = ZVX_OK;  // ZVX_ROUTINE_CONTINUE while working; then ZVX_OK or the failure
  ZVX_TASK_RECORD record_ = {};
  Use use_;
};
