// Replaces the program's operator new with one that counts its blocks and fails on request.
#pragma once

#include <cstdint>

enum class Shortage { kOnce, kForGood };

// While one lives, the allocation with the given index fails. Those of the thread that made it count only inside
// `Expose`, so that a test may allocate freely between its calls of the library; those of other threads always count.
class FailingHeap {
 public:
  FailingHeap(int64_t failingIndex, Shortage shortage);
  FailingHeap(const FailingHeap&) = delete;
  FailingHeap& operator=(const FailingHeap&) = delete;
  ~FailingHeap();

  static bool HasFailed();

  static auto Expose(auto call) {
    const Exposure exposure;
    return call();
  }

  // Of the whole process, at any time.
  static int64_t LiveBlocks();

 private:
  struct Exposure {
    Exposure();
    ~Exposure();
  };
};
