#include "primitives/zeroed_block.h"

#include <cstdlib>
#include <new>

#include "primitives/memory.h"
#include "primitives/rounding.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

// The heaps take a large block straight from the system, and know that they need not clear it.
ZeroedBlock::Owner ZeroedBlock::FromHeap(size_t length) {
  void* const allocation = std::calloc(length + OPX_BLOCK_ALIGNMENT - 1, 1);
  if (!allocation) throw std::bad_alloc();
  return Owner(opxAlignPtr(allocation, OPX_BLOCK_ALIGNMENT), {allocation, 0});
}

// The address sanitizer guards the ends of heap blocks only.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)

namespace {

// A 1080p frame takes two page faults in place of a thousand, and as few entries of the TLB.
constexpr size_t kHugePage = size_t{2} << 20;
// From here on, clearing a whole huge page is cheaper than faulting the small ones in.
constexpr size_t kWorthAHugePage = kHugePage / 4;

}  // namespace

// Only whole, aligned huge pages count. A system that has none ignores the advice.
ZeroedBlock::Owner ZeroedBlock::FromHugePages(size_t length) {
  const size_t wholePages = AlignUp(length, kHugePage);
  const size_t mappedLength = wholePages + kHugePage;
  void* const mapping = mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  void* const start = opxAlignPtr(mapping, kHugePage);
  madvise(start, wholePages, MADV_HUGEPAGE);
  return Owner(start, {mapping, mappedLength});
}

ZeroedBlock::ZeroedBlock(size_t length)
    : start_(length >= kWorthAHugePage ? FromHugePages(length) : FromHeap(length)) {}

void ZeroedBlock::Release::operator()(void*) const {
  if (mappedLength > 0) {
    munmap(allocation, mappedLength);
  } else {
    std::free(allocation);
  }
}

#else

// Windows grants large pages only to privileged accounts.
ZeroedBlock::ZeroedBlock(size_t length) : start_(FromHeap(length)) {}

void ZeroedBlock::Release::operator()(void*) const { std::free(allocation); }

#endif
