// Zeroed memory for large, long-lived data such as frames. It is not written when it is made: the system supplies each
// page when it is first used, on the thread that uses it, and a part that is never used costs nothing.
#pragma once

#include <cstddef>
#include <memory>

// Starts on a cache line. Movable, not copyable.
class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  // `length` is at most INT32_MAX. Throws std::bad_alloc.
  explicit ZeroedBlock(size_t length);

  void* Start() const { return start_.get(); }

 private:
  // Gives back the allocation within which the block was aligned.
  struct Release {
    void* allocation;
    size_t mappedLength;  // 0 for an allocation from the heap

    void operator()(void* start) const;
  };
  using Owner = std::unique_ptr<void, Release>;

  static Owner FromHeap(size_t length);
  static Owner FromHugePages(size_t length);

  Owner start_;
};
