// The two clocks: coarse wall time and the processor's time-stamp counter.
#pragma once

#include <cstdint>

namespace Kelp {

// Monotonic, from an arbitrary start. It wraps after 49.7 days, so compare differences only.
uint32_t Milliseconds();

[[gnu::always_inline]] inline uint64_t TimeStampCounter() { return __builtin_ia32_rdtsc(); }

}  // namespace Kelp
