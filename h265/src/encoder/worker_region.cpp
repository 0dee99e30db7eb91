/*
 * Lets other threads share a job with its owner. Run opens the region, works as worker 0, closes
 * it and waits for the joined workers; the first exception caught is rethrown after that.
 */
#include "h265/src/encoder/worker_region.h"

#include <utility>

namespace H265Enc {

zvxStatusCode WorkerRegion::Init() {
  return workerLeft_.Init(/*manualReset=*/false, /*initiallySet=*/false) == Kelp::StatusOk ? ZVX_OK
                                                                                           : ZVX_E_OUT_OF_MEMORY;
}

void WorkerRegion::Run(int threads, const Job& job) {
  if (threads == 1) return job(0);
  OpenWorkerRegion(threads - 1, job);
  Work(
      [&](int worker) {
        // When this fails the owner works alone.
        core_.WakeOwnerTasks(taskOwner_);
        job(worker);
      },
      0);
  CloseWorkerRegion();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool WorkerRegion::Join() {
  ZvxAutoMutex guard(lock_);
  if (!job_ || workersAdmitted_ == workerLimit_) return false;
  const Job& job = *job_;
  const int worker = ++workersAdmitted_;
  // Raised under the lock, so that CloseWorkerRegion, which needs the lock to clear `job_`, cannot
  // overlook an admitted worker.
  activeWorkers_.fetch_add(1, std::memory_order_relaxed);
  guard.Unlock();

  Work(job, worker);
  // Lowered before the event is set; the other way round, the owner could wake, still see the old
  // count and sleep on.
  activeWorkers_.fetch_sub(1, std::memory_order_release);
  workerLeft_.Set();
  return true;
}

void WorkerRegion::OpenWorkerRegion(int workerLimit, const Job& job) {
  const ZvxAutoMutex guard(lock_);
  job_ = &job;
  workerLimit_ = workerLimit;
  workersAdmitted_ = 0;
}

void WorkerRegion::CloseWorkerRegion() {
  ZvxAutoMutex guard(lock_);
  job_ = nullptr;
  // A failing worker takes this lock to store its exception, so waiting with it held would
  // deadlock.
  guard.Unlock();
  while (activeWorkers_.load(std::memory_order_acquire) > 0) workerLeft_.Wait();
}

void WorkerRegion::Work(const Job& job, int worker) noexcept {
  try {
    job(worker);
  } catch (...) {
    const ZvxAutoMutex guard(lock_);
    if (!failure_) failure_ = std::current_exception();
  }
}

}  // namespace H265Enc
