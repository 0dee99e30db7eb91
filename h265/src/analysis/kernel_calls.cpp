/*
 * Queues uploads and kernels, keeping just the newest event of a run, and binds kernel arguments
 * by position.
 */
#include "h265/src/analysis/kernel_calls.h"

namespace H265Enc {
namespace {

constexpr uint32_t kWaitMilliseconds = 2000;

}  // namespace

void QueuedWork::EnqueueCopyToGpu(KrGpuSurface2D& surface, const uint8_t* memory, int pitch) {
  KrEvent* event = nullptr;
  CheckKr(queue_.QueueUpload(&surface, memory, pitch, event));
  Hold(event);
}

void QueuedWork::EnqueueKernel(KrKernel& kernel, GpuExtent threads) {
  // Must equal the size of the thread space below: a grid of 120 by 68 gives 8160 threads.
  CheckKr(kernel.SetThreadTotal(threads.width * threads.height));
  const KrOwned<KrThreadSpace> threadSpace = MakeThreadSpace(device_, threads);
  threadSpace->SetDependencyPattern(kKrIndependentThreads);
  const KrOwned<KrTask> task = MakeTask(device_);
  CheckKr(task->AppendKernel(&kernel));
  KrEvent* event = nullptr;
  CheckKr(queue_.QueueTask(task.get(), event, threadSpace.get()));
  Hold(event);
}

KrStatus QueuedWork::Wait() {
  // Without an event nothing is pending, which counts as done. After a failure the event is kept,
  // so a later call can wait again.
  const KrStatus status = IsKrEvent(event_) ? event_->WaitDone(kWaitMilliseconds) : kKrOk;
  if (status == kKrOk) Hold(nullptr);
  return status;
}

// The old event goes only now, so that the earlier work can still be waited for after a call that failed.
void QueuedWork::Hold(KrEvent* event) {
  if (IsKrEvent(event_)) queue_.ReleaseEvent(event_);
  event_ = event;
}

void KernelArguments::Add(KrSurface& surface) {
  KrSurfaceIndex index = KrSurfaceIndex::kNone;
  CheckKr(surface.QueryIndex(index));
  Add(index);
}

void KernelArguments::Add(std::span<const SharedSurface> tables) {
  // Each table takes a position of its own, so three tables fill three consecutive arguments.
  for (const SharedSurface& table : tables) Add(*table.surface);
}

}  // namespace H265Enc
