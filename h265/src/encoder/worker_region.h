// The door through which the scheduler's threads join the thread that owns a frame. The encoder starts no thread: it
// opens the region and asks the core to offer idle threads to its task.
#pragma once

#include <atomic>
#include <exception>
#include <functional>

#include "shared/os/event.h"
#include "shared/os/mutex.h"
#include "shared/src/video_core.h"

namespace H265Enc {

class WorkerRegion {
 public:
  // Takes work until none is left. No other thread need come, so worker 0 must be able to do it all; and when it throws
  // it must make the other workers return.
  using Job = std::function<void(int worker)>;

  // `taskOwner` names the tasks to the scheduler.
  WorkerRegion(VideoCORE& core, const void* taskOwner) : core_(core), taskOwner_(taskOwner) {}

  zvxStatusCode Init();

  // Runs the job here as worker 0, and on up to `threads` - 1 joining threads. Returns, or throws what any of them
  // threw, once all have left.
  void Run(int threads, const Job& job);

  // From any other thread of the task. False when the region is closed or full.
  bool Join();

 private:
  void OpenWorkerRegion(int workerLimit, const Job& job);
  void CloseWorkerRegion();
  void Work(const Job& job, int worker) noexcept;

  VideoCORE& core_;
  const void* const taskOwner_;
  Kelp::Event workerLeft_;
  std::atomic<int> activeWorkers_ = 0;

  ZvxMutex lock_;             // guards the rest
  const Job* job_ = nullptr;  // null while closed
  int workerLimit_ = 0;
  int workersAdmitted_ = 0;
  std::exception_ptr failure_;
};

}  // namespace H265Enc
