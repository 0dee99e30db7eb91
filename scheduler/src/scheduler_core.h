// The library's own scheduler: worker threads that call the routines of queued tasks until each is finished.
//
// One mutex guards all tables and tasks, and is never held across a routine, a completion routine or a wait. Each task
// object that is not free holds one token of a semaphore. A failed task keeps both until the host is done with it, or
// until its owner's tasks are waited for.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "scheduler/src/dependency_table.h"
#include "scheduler/src/handle_history.h"
#include "scheduler/src/job_table.h"
#include "scheduler/src/scheduler.h"
#include "scheduler/src/scheduler_task.h"
#include "scheduler/src/task_list.h"
#include "scheduler/src/time_statistics.h"
#include "shared/os/event.h"
#include "shared/os/mutex.h"
#include "shared/os/semaphore.h"
#include "shared/os/thread.h"

class zvxSchedulerCore final : public ZVXIScheduler {
 public:
  void Destroy(uint32_t flags) override;
  void* QueryInterface(const zvxInterfaceId* id) override;
  void AddRef() override;
  void Release() override;
  uint32_t GetRefCount() const override;

  zvxStatusCode Initialize(const zvxSchedulerInitParams* params) override;
  zvxStatusCode SubmitTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle) override;
  zvxStatusCode WaitSyncPoint(zvxSyncHandle handle, uint32_t milliseconds) override;
  zvxStatusCode WaitForDependency(const void* dependency) override;
  zvxStatusCode WaitForOwnerTasks(const void* owner) override;
  zvxStatusCode WakeOwnerTasks(const void* owner) override;
  zvxStatusCode GetInitState() override;
  zvxStatusCode GetInitParams(zvxSchedulerInitParams* params) override;
  zvxStatusCode RecycleTasks() override;
  zvxStatusCode SetPerformanceHint(uint32_t hint) override;

  // SubmitTask, with a note of where the task came from.
  virtual zvxStatusCode AddTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle, const char* file, int32_t line);

 private:
  using Task = ZVX_SCHEDULER_TASK;
  friend struct zvxSchedulerProbe;  // the tests' look inside

  struct zvxSchedulerThreadContext {
    zvxSchedulerCore* scheduler = nullptr;
    uint32_t threadNumber = 0;
    Kelp::Event wakeUp;  // auto-reset
    Kelp::Thread thread;
  };

  static constexpr uint32_t kNoThread = UINT32_MAX;
  static_assert(Kelp::Semaphore::kTokens == kMaxTasks);

  template <typename Object>
  friend void DestroyObject(Object*, uint32_t);
  ~zvxSchedulerCore() { Close(); }

  // scheduler_core.cpp
  bool IsInitialized() const { return params_.numberOfThreads != 0; }
  zvxStatusCode Open();
  void Close();
  void AbortUnfinishedTasks();

  // scheduler_threads.cpp
  zvxStatusCode StartThreads();
  void StopThreads();
  static uint32_t scheduler_thread_proc(void* context);
  void ServeTasks(zvxSchedulerThreadContext& context);
  void WakeThreads(size_t count, uint32_t caller);
  void UnlockAndWakeThreads(ZvxAutoMutex& lock, uint32_t caller);

  // scheduler_submission.cpp; the mutex is held
  zvxStatusCode Enqueue(const ZVX_TASK_RECORD& record, SourcePosition source, zvxSyncHandle& handle);
  Task* AllocTaskObject();
  Task* CreateTaskObject();
  void CollectFinishedTasks(bool all);
  void FreeOwnerFailures(const void* owner);
  template <typename Predicate>
  void FreeFailedTasks(Predicate frees);

  // scheduler_dispatch.cpp; the first two take the mutex, the others hold it
  zvxStatusCode GetTask(zvxSchedulerCallRecord& call, zvxSyncHandle previous, uint32_t threadNumber);
  void MarkTaskCompleted(const zvxSchedulerCallRecord& call, uint32_t threadNumber);
  bool TakeTaskOfPriority(zvxSchedulerCallRecord& call, uint32_t priority, uint32_t threadNumber, uint64_t now);
  void FinishTask(Task& task, ZvxAutoMutex& lock);
  void FinishAbortedTasks(ZvxAutoMutex& lock);
  void ResetOwnerIdleMarks(const void* owner);

  // scheduler_waits.cpp. A failure is the host's once a wait has answered it; a poll for the end of an owner's tasks
  // answers nobody.
  enum class WaitKind { kAnswer, kPoll };
  zvxStatusCode Synchronize(zvxSyncHandle handle, uint32_t milliseconds, WaitKind kind = WaitKind::kAnswer);
  zvxSyncHandle FindTaskInProgress(const void* owner);

  TaskList& QueueOf(uint32_t priority, bool dedicated) {
    return queues_[2 * (kTaskPriorityHigh - priority) + (dedicated ? 0 : 1)];
  }

  // The object that the handle names, in whichever use; null when it has not been made.
  Task* TaskObjectOf(zvxSyncHandle handle) const {
    return TaskIndexOf(handle) < tasks_.size() ? tasks_[TaskIndexOf(handle)].get() : nullptr;
  }

  zvxSchedulerInitParams params_ = {};
  std::atomic<uint32_t> refCount_ = 1;
  std::atomic<bool> quit_ = false;
  std::vector<zvxSchedulerThreadContext> threads_;
  Kelp::Semaphore tokens_;

  Kelp::Mutex mutex_;
  std::vector<std::unique_ptr<Task>> tasks_;          // by task index
  std::array<TaskList, 2 * kTaskPriorities> queues_;  // most urgent first; for each priority dedicated, then normal
  TaskList freeTasks_;
  TaskList failed_;  // until they are freed
  Task::Ledger ledger_;
  DependencyTable dependencies_;
  JobTable jobs_;
  TimeStatistics timeStatistics_;
  uint32_t failedTasks_ = 0;  // failed task objects that are not free
  HandleHistory history_;
};
