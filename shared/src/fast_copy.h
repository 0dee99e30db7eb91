// The core's plane copier. It reads with streaming loads, which suit mapped video memory, and can share a plane's rows
// among threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "primitives/types.h"
#include "zvx/status.h"

// Rows of bytes to copy; `size.width` counts bytes.
struct CopyRegion {
  uint8_t* destination;
  int32_t destinationPitch;
  const uint8_t* source;
  int32_t sourcePitch;
  opxSize size;
};

struct FastCopyWorker;

// Belongs to one thread at a time.
class FastCopy final {
 public:
  enum Mode : uint32_t { kReady = 2, kReleased = 3 };

  FastCopy();
  ~FastCopy();

  // The calling thread counts as one worker, so with the core's count of 1 no thread is started.
  zvxStatusCode Initialize(uint32_t workerCount = 1);
  zvxStatusCode Release();
  Mode GetMode() const { return mode_; }

  // Returns when every row has been copied.
  zvxStatusCode Copy(const CopyRegion& region);

 private:
  static uint32_t CopyByThread(void* worker);
  void StartWorker();
  zvxStatusCode Synchronize();

  Mode mode_ = kReleased;
  std::atomic<bool> quit_ = false;
  std::vector<std::unique_ptr<FastCopyWorker>> workers_;
};
