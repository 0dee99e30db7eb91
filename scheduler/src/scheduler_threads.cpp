// The worker threads: their start, their loop, their wake-ups and their end.
#include <cstdio>

#include "scheduler/src/scheduler_core.h"
#include "shared/os/clock.h"
#include "shared/os/trace.h"

namespace {

constexpr uint32_t kFirstExitCode = 0x00CCED00;

// Thread 0 polls, so that an idle task is retried soon even if nobody wakes it.
constexpr uint32_t IdleWaitMilliseconds(uint32_t threadNumber) { return threadNumber == 0 ? 1 : 1000; }

void TraceThreadName(uint32_t threadNumber) {
  char name[30];
  std::snprintf(name, sizeof(name), "ThreadName=VSTL#%d", static_cast<int>(threadNumber));
  ZVX_TRACE_INSTANT(kTraceLevelDetail, name);
}

// Fills in the call's result and cycles. False when the routine threw.
bool CallRoutine(zvxSchedulerCallRecord& call) try {
  ZVX_TASK_RECORD& record = *call.record;
  const ZVX_TASK_ENTRY& entry = record.entry;
  ZVX_TRACE_SCOPE(kTraceLevelDetail, entry.routineName ? entry.routineName : "ZVX Async Task");
  ZVX_TRACE_VALUE(kTraceLevelDetail, "^Child^of", "%d", record.parentId);

  void* const param = record.inlineFlag ? record.inlineParams : entry.routineParam;
  const uint64_t start = Kelp::TimeStampCounter();
  call.result = entry.routine(entry.routineState, param, call.threadSlot, call.callNumber);
  call.cycles = Kelp::TimeStampCounter() - start;

  ZVX_TRACE_VALUE(kTraceLevelDetail, "zvxRes = ", "%d", call.result);
  return true;
} catch (...) {
  call.result = ZVX_E_FAILED;
  return false;
}

}  // namespace

zvxStatusCode zvxSchedulerCore::StartThreads() {
  threads_ = std::vector<zvxSchedulerThreadContext>(params_.numberOfThreads);
  for (uint32_t number = 0; number < threads_.size(); ++number) {
    zvxSchedulerThreadContext& context = threads_[number];
    context.scheduler = this;
    context.threadNumber = number;
    if (context.wakeUp.Init(/*manualReset=*/false, /*initiallySet=*/false) != Kelp::StatusOk) return ZVX_E_FAILED;
    if (!kelp_thread_create(context.thread.Record(), scheduler_thread_proc, &context)) return ZVX_E_FAILED;
  }
  return ZVX_OK;
}

// All are joined before any context goes: a thread on its way out may still wake the others.
void zvxSchedulerCore::StopThreads() {
  quit_ = true;
  WakeThreads(threads_.size(), kNoThread);
  for (zvxSchedulerThreadContext& context : threads_) kelp_thread_wait(context.thread.Record());
  threads_.clear();
  quit_ = false;
}

uint32_t zvxSchedulerCore::scheduler_thread_proc(void* context) {
  auto& self = *static_cast<zvxSchedulerThreadContext*>(context);
  TraceThreadName(self.threadNumber);
  self.scheduler->ServeTasks(self);
  return kFirstExitCode + self.threadNumber;
}

void zvxSchedulerCore::ServeTasks(zvxSchedulerThreadContext& context) {
  zvxSyncHandle previous = 0;
  while (!quit_) {
    zvxSchedulerCallRecord call;
    if (GetTask(call, previous, context.threadNumber) != ZVX_OK) {
      context.wakeUp.Wait(IdleWaitMilliseconds(context.threadNumber));
      continue;
    }
    if (CallRoutine(call)) previous = call.handle;
    MarkTaskCompleted(call, context.threadNumber);
  }
}

// Wakes the first `count` threads.
void zvxSchedulerCore::WakeThreads(size_t count, uint32_t caller) {
  for (size_t number = 0; number < count; ++number) {
    if (number != caller) threads_[number].wakeUp.Set();
  }
}

// The first thing that a woken thread does is to take the mutex, so the events are set without it.
void zvxSchedulerCore::UnlockAndWakeThreads(ZvxAutoMutex& lock, uint32_t caller) {
  const size_t threadsWithWork = ledger_.workingNormal > 0 ? threads_.size() : ledger_.workingDedicated > 0 ? 1 : 0;
  lock.Unlock();
  WakeThreads(threadsWithWork, caller);
}
