// The scheduler's life: references, initialisation and closing.
#include "scheduler/src/scheduler_core.h"

#include <exception>

#include "scheduler/src/ownership.h"

ZVXIScheduler* CreateSchedulerCore() { return new zvxSchedulerCore; }

void zvxSchedulerCore::Destroy(uint32_t flags) { DestroyObject(this, flags); }

void* zvxSchedulerCore::QueryInterface(const zvxInterfaceId* id) {
  if (!id || *id != kSchedulerInterfaceId) return nullptr;
  AddRef();
  return static_cast<ZVXIScheduler*>(this);
}

void zvxSchedulerCore::AddRef() { ++refCount_; }

void zvxSchedulerCore::Release() {
  if (--refCount_ == 0) delete this;
}

uint32_t zvxSchedulerCore::GetRefCount() const { return refCount_; }

zvxStatusCode zvxSchedulerCore::Initialize(const zvxSchedulerInitParams* params) {
  Close();
  if (params) params_ = *params;
  const zvxStatusCode status = Open();
  // Half a scheduler would accept tasks that no thread serves.
  if (status != ZVX_OK) Close();
  return status;
}

zvxStatusCode zvxSchedulerCore::Open() try {
  constexpr size_t kInitialDependencyEntries = 2048;
  tasks_.reserve(kMaxTasks);
  ledger_.readyToAbort.reserve(kMaxTasks);
  if (!dependencies_.Reserve(kInitialDependencyEntries)) return ZVX_E_OUT_OF_MEMORY;
  return tokens_.Init() == Kelp::StatusOk ? StartThreads() : ZVX_E_FAILED;
} catch (const std::exception&) {
  return ZVX_E_OUT_OF_MEMORY;
}

void zvxSchedulerCore::Close() {
  StopThreads();
  // From here on a completion routine that calls back is refused.
  params_ = {};
  AbortUnfinishedTasks();

  queues_ = {};
  freeTasks_ = {};
  failed_ = {};
  tasks_.clear();
  ledger_ = {};
  dependencies_.Clear();
  jobs_.Clear();
  timeStatistics_ = {};
  failedTasks_ = 0;
  history_.Clear();
}

void zvxSchedulerCore::AbortUnfinishedTasks() {
  for (const TaskList& queue : queues_) {
    queue.ForEach([](const Task& task) {
      if (task.IsInProgress()) task.CallCompletionRoutine(ZVX_E_ABORTED);
    });
  }
}

zvxStatusCode zvxSchedulerCore::GetInitState() { return IsInitialized() ? ZVX_OK : ZVX_E_NOT_INITIALIZED; }

zvxStatusCode zvxSchedulerCore::GetInitParams(zvxSchedulerInitParams* params) {
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  if (!params) return ZVX_E_NULL_POINTER;
  *params = params_;
  return ZVX_OK;
}

zvxStatusCode zvxSchedulerCore::SetPerformanceHint(uint32_t hint) {
  constexpr uint32_t kLastHint = 2;
  if (!IsInitialized()) return ZVX_E_NOT_INITIALIZED;
  return hint <= kLastHint ? ZVX_OK : ZVX_E_FAILED;
}
