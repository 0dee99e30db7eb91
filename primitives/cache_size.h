// From CPUID to the size of the largest cache.
#pragma once

#include <cstdint>

#include "primitives/cpuid.h"
#include "primitives/types.h"

namespace opx {

struct CacheSize {
  opxStatus status;
  int32_t bytes;  // 0 unless the status is OPX_OK
};

// The largest data or unified cache.
CacheSize FindLargestCache(const CpuidSource& cpu);

// The size by which the SSE-class copies and fills decide on streaming: the largest cache of at least 512 KiB that a
// descriptor of leaf 2 names. 0 when there is none.
int32_t FindDescribedCache(const CpuidSource& cpu);

}  // namespace opx
