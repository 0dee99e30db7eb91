// When the vector forms of a processor class write around the cache. Streaming pays only for data that would not stay
// in the cache anyway, so most rules need its size and say no without it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "primitives/cpu.h"

namespace opx {

// No rule streams this many bytes or fewer, so the many small calls need not ask.
inline constexpr size_t kNeverStreamedBytes = 128 * 1024;

bool StreamsCopy(opxCpuClass cpuClass, size_t bytes);
bool StreamsRegion(opxCpuClass cpuClass, uint64_t rowBytes, int32_t rows);
// The SSE-class zeroing aligns `dst` first and weighs only the bytes that are left.
bool StreamsZero(opxCpuClass cpuClass, const void* dst, size_t bytes);
bool StreamsFill(opxCpuClass cpuClass, size_t bytes);

// Here an unknown cache size counts as 0.
bool StreamsTransposition(opxCpuClass cpuClass, opxSize size);

}  // namespace opx
