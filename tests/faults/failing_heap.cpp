/*
 * Serves the program's operator new and delete from posix_memalign, counts the live blocks and
 * refuses chosen allocations. A request reaches TryAllocate, which asks NextFails first, and the
 * throwing forms turn its null into bad_alloc. Apart from the shelter, which belongs to a thread,
 * the state is shared by the whole process, so only one FailingHeap may live at a time.
 */
#include "tests/faults/failing_heap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// See malloc_by_new.cpp.
extern "C" void __real_free(void* block);

namespace {

std::atomic<bool> armed = false;
std::atomic<bool> failsForGood = false;
std::atomic<int64_t> allocationsLeft = 0;
std::atomic<int64_t> liveBlocks = 0;
thread_local bool sheltered = false;

bool NextFails() {
  if (!armed || sheltered) return false;
  // With a failing index of 2 the calls find 2, 1 and 0: the third fails and leaves -1, which
  // HasFailed looks for.
  const int64_t left = allocationsLeft--;
  return left == 0 || (left < 0 && failsForGood);
}

constexpr std::align_val_t kPlainAlignment{alignof(std::max_align_t)};

void* TryAllocate(size_t size, std::align_val_t alignment = kPlainAlignment) {
  void* block = nullptr;
  if (NextFails() || posix_memalign(&block, static_cast<size_t>(std::max(alignment, kPlainAlignment)), size) != 0) {
    return nullptr;
  }
  ++liveBlocks;
  return block;
}

void* Allocate(size_t size, std::align_val_t alignment = kPlainAlignment) {
  void* const block = TryAllocate(size, alignment);
  return block ? block : throw std::bad_alloc();
}

void Release(void* block) {
  if (block) --liveBlocks;
  // The linker sends a plain free to operator delete, which would lead back here without end.
  __real_free(block);
}

}  // namespace

FailingHeap::FailingHeap(int64_t failingIndex, Shortage shortage) {
  sheltered = true;
  allocationsLeft = failingIndex;
  failsForGood = shortage == Shortage::kForGood;
  // Set last, so that other threads find the index and the mode in place.
  armed = true;
}

// The counter stays as it is, because tests ask HasFailed after the heap is gone.
FailingHeap::~FailingHeap() { armed = false; }

bool FailingHeap::HasFailed() { return allocationsLeft < 0; }

int64_t FailingHeap::LiveBlocks() { return liveBlocks; }

FailingHeap::Exposure::Exposure() { sheltered = false; }

// Calls of Expose must not nest, as the inner end would shelter the rest of the outer call.
FailingHeap::Exposure::~Exposure() { sheltered = true; }

// All forms are spelled out, because a sanitizer's runtime defines each of them without recourse to the others.
#define REPLACE_OPERATORS(NEW, DELETE)                                                              \
  void* operator NEW(size_t size) { return Allocate(size); }                                        \
  void* operator NEW(size_t size, std::align_val_t alignment) { return Allocate(size, alignment); } \
  void* operator NEW(size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }     \
  void* operator NEW(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {     \
    return TryAllocate(size, alignment);                                                            \
  }                                                                                                 \
  void operator DELETE(void* block) noexcept { Release(block); }                                    \
  void operator DELETE(void* block, size_t) noexcept { Release(block); }                            \
  void operator DELETE(void* block, std::align_val_t) noexcept { Release(block); }                  \
  void operator DELETE(void* block, size_t, std::align_val_t) noexcept { Release(block); }

REPLACE_OPERATORS(new, delete)
REPLACE_OPERATORS(new[], delete[])
