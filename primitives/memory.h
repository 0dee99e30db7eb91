// Heap blocks that start on a cache line.
#pragma once

#include <cstdint>

inline constexpr int32_t OPX_BLOCK_ALIGNMENT = 64;

// An uninitialised block, or null when `length` is not positive or the heap is exhausted.
void* opxMalloc(int32_t length);

// Releases a block of `opxMalloc`; null is ignored.
void opxFree(void* block);

// The first address at or after `pointer` that is a multiple of `alignment`, a power of two.
void* opxAlignPtr(void* pointer, int32_t alignment);
