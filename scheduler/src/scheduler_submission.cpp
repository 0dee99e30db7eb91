// How a task record becomes a queued task, and how task objects come back for reuse.
#include <algorithm>
#include <new>
#include <utility>

#include "scheduler/src/scheduler_core.h"
#include "shared/os/trace.h"

namespace {

bool IsWellFormed(const ZVX_TASK_RECORD& record) {
  constexpr size_t kSlot = ZVX_SCHEDULER_TASK::kSerialSlot;
  const bool serialSlotTaken = (record.threadingPolicy & ZVX_TASK_SERIAL) && (record.src[kSlot] || record.dst[kSlot]);
  return !serialSlotTaken && record.priority < kTaskPriorities;
}

ZVX_TASK_RECORD WithThreadLimit(ZVX_TASK_RECORD record, uint32_t threads) {
  constexpr uint32_t kSlotsPerMask = 32;
  uint32_t& required = record.entry.requiredThreads;
  required = std::min({required ? required : threads, threads, kSlotsPerMask});
  return record;
}

}  // namespace

zvxStatusCode zvxSchedulerCore::SubmitTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle) {
  return AddTask(record, handle, nullptr, 0);
}

zvxStatusCode zvxSchedulerCore::AddTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle, const char* file,
                                        int32_t line) {
  if (record) ZVX_TRACE_VALUE(kTraceLevelDetail, "^Enqueue^", "%d", record->taskId);
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  if (!record || !record->entry.routine || !handle) return ZVX_E_NULL_POINTER;
  if (!IsWellFormed(*record)) return ZVX_E_INVALID_CONFIG;
  if (tokens_.Wait() != Kelp::StatusOk) return ZVX_E_FAILED;

  ZvxAutoMutex lock(mutex_);
  if (const zvxStatusCode refusal = Enqueue(*record, {file, line}, *handle); refusal != ZVX_OK) {
    tokens_.Release();
    return refusal;
  }
  ResetOwnerIdleMarks(record->owner);
  FinishAbortedTasks(lock);
  UnlockAndWakeThreads(lock, kNoThread);
  return ZVX_OK;
}

// Whatever can fail comes before the first change.
zvxStatusCode zvxSchedulerCore::Enqueue(const ZVX_TASK_RECORD& record, SourcePosition source, zvxSyncHandle& handle) {
  zvxSchedulerJob* job = nullptr;
  if (const zvxStatusCode status = jobs_.FindOrAddJob(record, job); status != ZVX_OK) return status;
  const bool reserved = dependencies_.Reserve(kTaskDependencies) && history_.ReserveDrawing();
  Task* const task = reserved ? AllocTaskObject() : nullptr;
  if (!task) return ZVX_E_OUT_OF_MEMORY;

  handle = history_.Draw(task->Index());
  task->Start(WithThreadLimit(record, params_.numberOfThreads), JobIdOf(handle), *job, source);
  dependencies_.RegisterTaskDependencies(*task);
  QueueOf(record.priority, task->HasPolicy(ZVX_TASK_DEDICATED)).Append(*task);
  return ZVX_OK;
}

ZVX_SCHEDULER_TASK* zvxSchedulerCore::AllocTaskObject() {
  CollectFinishedTasks(/*all=*/false);
  return freeTasks_.IsEmpty() ? CreateTaskObject() : freeTasks_.TakeFirst();
}

ZVX_SCHEDULER_TASK* zvxSchedulerCore::CreateTaskObject() {
  if (tasks_.size() == kMaxTasks) return nullptr;
  std::unique_ptr<Task> task(new (std::nothrow) Task(static_cast<uint32_t>(tasks_.size()), ledger_));
  if (!task || task->done.Init(/*manualReset=*/true, /*initiallySet=*/true) != Kelp::StatusOk) return nullptr;
  return tasks_.emplace_back(std::move(task)).get();
}

// A failed task waits in its own list until it is freed, and its object answers for its handle meanwhile.
void zvxSchedulerCore::CollectFinishedTasks(bool all) {
  for (TaskList& queue : queues_) {
    if (!all && !freeTasks_.IsEmpty()) return;
    TaskList unsorted = std::exchange(queue, {});
    while (Task* task = unsorted.TakeFirst()) {
      (task->State() < 0 ? failed_ : task->IsReusable() ? freeTasks_ : queue).Append(*task);
    }
  }
}

// A task that a waiter still holds is left for a later call.
template <typename Predicate>
void zvxSchedulerCore::FreeFailedTasks(Predicate frees) {
  const auto freeable = [&frees](const Task& task) { return task.waiters == 0 && frees(task); };
  dependencies_.FreeFailedOutputs(freeable);
  TaskList unsorted = std::exchange(failed_, {});
  while (Task* task = unsorted.TakeFirst()) {
    if (!freeable(*task)) {
      failed_.Append(*task);
      continue;
    }
    const zvxSyncHandle handle = task->Handle();
    history_.RecordFreedFailure(handle, task->Free());
    freeTasks_.Append(*task);
    // While every object had failed, one token was let out already; now it stands for this object.
    if (failedTasks_-- < kMaxTasks) tokens_.Release();
  }
}

// The session calls this once a wait has answered a failure, and again when the host frees a task. So the outputs of a
// failure go once the host has it back, which may then free the records that they name, and its object goes once the
// host has called again without asking for it in between.
zvxStatusCode zvxSchedulerCore::RecycleTasks() {
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  const ZvxAutoMutex lock(mutex_);
  if (failedTasks_ == 0) return ZVX_OK;
  CollectFinishedTasks(/*all=*/true);
  FreeFailedTasks([](const Task& task) { return task.outputsFreed && !task.failureReported; });
  dependencies_.FreeFailedOutputs([](const Task& task) { return task.failureReported; });
  failed_.ForEach([](Task& task) {
    task.outputsFreed |= task.failureReported;
    task.failureReported = false;
  });
  return ZVX_OK;
}

void zvxSchedulerCore::FreeOwnerFailures(const void* owner) {
  CollectFinishedTasks(/*all=*/true);
  FreeFailedTasks([owner](const Task& task) { return task.Record().owner == owner; });
}
