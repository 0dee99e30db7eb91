// Waiting for a task, for the producer of a dependency, or for all tasks of an owner.
#include "scheduler/src/scheduler_core.h"
#include "shared/os/trace.h"

namespace {

void WaitUntilDone(ZVX_SCHEDULER_TASK& task, uint32_t milliseconds) {
  ZVX_TRACE_SCOPE(kTraceLevelWait, "Scheduler::Wait");
  ZVX_TRACE_VALUE(kTraceLevelDetail, "^Depends^on", "%d", task.Record().parentId);
  ZVX_TRACE_VALUE(kTraceLevelDetail, "timeToWait = ", "%d", milliseconds);
  task.done.Wait(milliseconds);
}

}  // namespace

zvxStatusCode zvxSchedulerCore::WaitSyncPoint(zvxSyncHandle handle, uint32_t milliseconds) {
  return handle ? Synchronize(handle, milliseconds) : ZVX_E_NULL_POINTER;
}

zvxStatusCode zvxSchedulerCore::Synchronize(zvxSyncHandle handle, uint32_t milliseconds, WaitKind kind) {
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  ZvxAutoMutex lock(mutex_);
  Task* const task = TaskObjectOf(handle);
  // No object has job number 0: the number of one that is free or has succeeded.
  if (!task || JobIdOf(handle) == 0 || task->Handle() != handle) {
    return kind == WaitKind::kAnswer ? history_.TakeAnswerOf(handle) : history_.AnswerOf(handle);
  }

  if (task->IsInProgress()) {
    ++task->waiters;
    lock.Unlock();
    WaitUntilDone(*task, milliseconds);
    lock.Lock();
    --task->waiters;
    // The waiters have held the object back, so its token is the last one's to return.
    if (task->IsReusable()) tokens_.Release();
  }
  if (kind == WaitKind::kAnswer) task->failureReported = task->State() < 0;
  return task->State();
}

zvxStatusCode zvxSchedulerCore::WaitForDependency(const void* dependency) {
  constexpr uint32_t kLimitMilliseconds = INT32_MAX;
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  ZvxAutoMutex lock(mutex_);
  const Task* const producer = dependency ? dependencies_.FindProducer(dependency) : nullptr;
  if (!producer) return ZVX_OK;
  const zvxSyncHandle handle = producer->Handle();
  lock.Unlock();
  return Synchronize(handle, kLimitMilliseconds);
}

zvxStatusCode zvxSchedulerCore::WaitForOwnerTasks(const void* owner) {
  constexpr uint32_t kPollMilliseconds = 5;
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  if (!owner) return ZVX_E_NULL_POINTER;
  WakeOwnerTasks(owner);
  while (const zvxSyncHandle handle = FindTaskInProgress(owner)) {
    Synchronize(handle, kPollMilliseconds, WaitKind::kPoll);
  }

  const ZvxAutoMutex lock(mutex_);
  FreeOwnerFailures(owner);
  return ZVX_OK;
}

// 0 when the owner has none.
zvxSyncHandle zvxSchedulerCore::FindTaskInProgress(const void* owner) {
  const auto matches = [owner](const Task& task) { return task.Record().owner == owner && task.IsInProgress(); };
  const ZvxAutoMutex lock(mutex_);
  for (const TaskList& queue : queues_) {
    if (const Task* task = queue.FindFirst(matches)) return task->Handle();
  }
  return 0;
}
