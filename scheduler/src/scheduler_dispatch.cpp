// The choice of a worker's next routine call, and the bookkeeping after it.
#include "scheduler/src/scheduler_core.h"
#include "shared/os/clock.h"
#include "shared/os/trace.h"

zvxStatusCode zvxSchedulerCore::GetTask(zvxSchedulerCallRecord& call, zvxSyncHandle previous, uint32_t threadNumber) {
  const ZvxAutoMutex lock(mutex_);
  const uint64_t now = Kelp::TimeStampCounter();
  // Within its priority a thread stays with the task that it ran last, whose data it has in its cache.
  Task* resumed = TaskObjectOf(previous);
  if (resumed && resumed->Handle() != previous) resumed = nullptr;

  // The first pass leaves out the priorities that have had more than their share; the second takes just those.
  const uint32_t overShare = timeStatistics_.PrioritiesOverShare();
  for (const uint32_t priorities : {~overShare, overShare}) {
    for (const uint32_t priority : {kTaskPriorityHigh, kTaskPriorityNormal, kTaskPriorityLow}) {
      if (!(priorities >> priority & 1)) continue;
      if (resumed && resumed->Record().priority == priority && resumed->TryTakeTask(call, threadNumber, now)) {
        return ZVX_OK;
      }
      if (TakeTaskOfPriority(call, priority, threadNumber, now)) return ZVX_OK;
    }
  }
  return ZVX_E_NOT_FOUND;
}

bool zvxSchedulerCore::TakeTaskOfPriority(zvxSchedulerCallRecord& call, uint32_t priority, uint32_t threadNumber,
                                          uint64_t now) {
  const auto take = [&](Task& task) { return task.TryTakeTask(call, threadNumber, now); };
  return (threadNumber == 0 && QueueOf(priority, /*dedicated=*/true).FindFirst(take)) ||
         QueueOf(priority, /*dedicated=*/false).FindFirst(take);
}

void zvxSchedulerCore::MarkTaskCompleted(const zvxSchedulerCallRecord& call, uint32_t threadNumber) {
  ZvxAutoMutex lock(mutex_);
  Task& task = *TaskObjectOf(call.handle);
  timeStatistics_.Add(task.Record().priority, call.cycles, Kelp::Milliseconds());

  const bool progressed = task.EndCall(call);
  if (progressed) ResetOwnerIdleMarks(task.Record().owner);
  const bool finishes = task.IsReadyToFinish();
  if (finishes) {
    FinishTask(task, lock);
    FinishAbortedTasks(lock);
  }
  if (progressed || finishes) UnlockAndWakeThreads(lock, threadNumber);
}

// Lets go of the mutex for the completion routine. The task is safe meanwhile: it is in progress, but not working.
void zvxSchedulerCore::FinishTask(Task& task, ZvxAutoMutex& lock) {
  const zvxStatusCode status = task.ReportedStatus();
  lock.Unlock();
  const zvxStatusCode completionResult = task.CallCompletionRoutine(status);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "^Completed^", "%d", task.Record().taskId);
  lock.Lock();

  task.Finish(completionResult);
  if (task.State() == ZVX_OK) {
    dependencies_.FreeOutputs(task);
  } else {
    dependencies_.MarkOutputsFailed(task);
  }
  // When failed tasks hold every token, one is let out all the same. Each submission that takes it finds no task
  // object, hands it on and is refused, instead of waiting for ever.
  const bool exhausted = task.State() < 0 && ++failedTasks_ == kMaxTasks;
  if (task.IsReusable() || exhausted) tokens_.Release();
}

// Finishing one aborted task may make further ones ready, so a failure runs down its whole chain of dependants here.
void zvxSchedulerCore::FinishAbortedTasks(ZvxAutoMutex& lock) {
  while (!ledger_.readyToAbort.empty()) {
    Task& task = *ledger_.readyToAbort.back();
    ledger_.readyToAbort.pop_back();
    FinishTask(task, lock);
  }
}

void zvxSchedulerCore::ResetOwnerIdleMarks(const void* owner) {
  for (const TaskList& queue : queues_) {
    queue.ForEach([owner](Task& task) {
      if (task.Record().owner == owner && task.IsWorking()) task.ResetIdleMark();
    });
  }
}

zvxStatusCode zvxSchedulerCore::WakeOwnerTasks(const void* owner) {
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  ZvxAutoMutex lock(mutex_);
  ResetOwnerIdleMarks(owner);
  UnlockAndWakeThreads(lock, kNoThread);
  return ZVX_OK;
}
