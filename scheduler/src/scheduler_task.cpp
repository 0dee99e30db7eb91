#include "scheduler/src/scheduler_task.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Time-stamp ticks after which an idle task is tried again unasked.
constexpr uint64_t kIdleRetryInterval = 1'000'000;

}  // namespace

void ZVX_SCHEDULER_TASK::Start(const ZVX_TASK_RECORD& record, uint32_t jobId, zvxSchedulerJob& job,
                               SourcePosition source) {
  ResetDependencyItem();
  done.Reset();
  record_ = record;
  use_ = {.job = &job, .source = source};
  failureReported = outputsFreed = false;
  jobId_ = jobId;
  state_ = ZVX_W_STILL_RUNNING;
  status_ = ZVX_ROUTINE_CONTINUE;
  ++WorkingCount();
  ++job.outstanding;
  if (job.lastSerial) ChainBehind(*job.lastSerial);
  if (HasPolicy(ZVX_TASK_SERIAL)) job.lastSerial = this;
}

// The tasks of a serial job share their routine state, so each waits for its predecessor's completion routine. They
// share no failure: each is work of its own, and one that fails says nothing of the next.
void ZVX_SCHEDULER_TASK::ChainBehind(ZVX_SCHEDULER_TASK& predecessor) {
  Input(kSerialSlot).ordersOnly = true;
  predecessor.AddDependent(*this, kSerialSlot);
}

bool ZVX_SCHEDULER_TASK::IsResting(uint64_t now) const {
  return use_.idle && (use_.threadsInside > 0 || now - use_.lastTake < kIdleRetryInterval);
}

std::optional<uint32_t> ZVX_SCHEDULER_TASK::GetThreadSlot() {
  const uint32_t lowestFree = std::countr_one(SlotMask());
  return lowestFree < record_.entry.requiredThreads ? std::optional(lowestFree) : std::nullopt;
}

bool ZVX_SCHEDULER_TASK::TryTakeTask(zvxSchedulerCallRecord& call, uint32_t threadNumber, uint64_t now) {
  if (!IsWorking() || !IsDependencyResolved() || IsResting(now)) return false;
  if (HasPolicy(ZVX_TASK_DEDICATED) && threadNumber != 0) return false;
  const std::optional<uint32_t> slot = GetThreadSlot();
  if (!slot) return false;

  SlotMask() |= 1u << *slot;
  ++use_.threadsInside;
  use_.lastTake = now;
  call = {
      .handle = Handle(), .record = &record_, .threadSlot = *slot, .callNumber = use_.callCounter++, .startStamp = now};
  return true;
}

bool ZVX_SCHEDULER_TASK::EndCall(const zvxSchedulerCallRecord& call) {
  --use_.threadsInside;
  SlotMask() &= ~(1u << call.threadSlot);
  use_.wakeStamp = std::max(use_.wakeStamp, call.startStamp);

  if (call.result < 0) {
    StopWorking(call.result);
    return false;
  }
  if (call.result == ZVX_ROUTINE_IDLE) {
    if (use_.wakeStamp <= call.startStamp) use_.idle = true;
    return false;
  }
  if (call.result == ZVX_ROUTINE_COMPLETE && IsWorking()) StopWorking(ZVX_OK);
  return true;
}

void ZVX_SCHEDULER_TASK::ResetIdleMark() {
  use_.idle = false;
  use_.wakeStamp = use_.lastTake + 1;
}

void ZVX_SCHEDULER_TASK::StopWorking(zvxStatusCode status) {
  if (IsWorking()) --WorkingCount();
  status_ = status;
}

void ZVX_SCHEDULER_TASK::OnDependencyResolved(zvxStatusCode status) {
  if (status < 0 && !use_.aborted) Abort(status);
  if (use_.aborted && IsDependencyResolved()) ledger_.readyToAbort.push_back(this);
}

// A serial task goes on waiting for its predecessor: the two share their routine state, which this task's completion
// routine must not touch while the other runs.
void ZVX_SCHEDULER_TASK::Abort(zvxStatusCode inputStatus) {
  StopWorking(HasPolicy(ZVX_TASK_FORWARD_ERROR) ? inputStatus : ZVX_E_ABORTED);
  use_.aborted = true;
  for (size_t input = 0; input < kTaskDependencies; ++input) {
    if (input != kSerialSlot || !HasPolicy(ZVX_TASK_SERIAL)) Input(input).Unlink();
  }
}

zvxStatusCode ZVX_SCHEDULER_TASK::CallCompletionRoutine(zvxStatusCode status) const try {
  const ZVX_TASK_ENTRY& entry = record_.entry;
  return entry.completionRoutine ? entry.completionRoutine(entry.routineState, entry.routineParam, status) : ZVX_OK;
} catch (...) {
  return ZVX_OK;
}

void ZVX_SCHEDULER_TASK::Finish(zvxStatusCode completionResult) {
  if (status_ == ZVX_OK && completionResult < 0) status_ = completionResult;
  if (status_ == ZVX_OK) jobId_ = 0;
  state_ = status_;
  NotifyDependents(ReportedStatus());
  --use_.job->outstanding;
  if (use_.job->lastSerial == this) use_.job->lastSerial = nullptr;
  use_.job = nullptr;
  done.Set();
}

std::optional<zvxStatusCode> ZVX_SCHEDULER_TASK::Free() {
  const bool answered = failureReported || outputsFreed;
  const zvxStatusCode failure = std::exchange(state_, ZVX_OK);
  jobId_ = 0;
  status_ = ZVX_OK;
  return answered ? std::nullopt : std::optional(failure);
}
