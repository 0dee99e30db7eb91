// The default buffer allocator of every core, over system memory. It has no lock; the core calls it under its own.
#pragma once

#include <cstdint>
#include <vector>

#include "primitives/aligned_buffer.h"
#include "zvx/allocators.h"

// The allocator's context. A buffer's id is its position counted from 1; a freed buffer leaves an empty entry, so that
// ids are never reused.
using SysBufferList = std::vector<AlignedBuffer<uint8_t>>;

// A buffer is zero-filled, and starts 32 bytes into a cache line.
zvxStatusCode SysBufferAlloc(void* context, uint32_t size, uint16_t type, zvxMemoryId* id);
// `bytes` may be null.
zvxStatusCode SysBufferLock(void* context, zvxMemoryId id, uint8_t** bytes);
zvxStatusCode SysBufferUnlock(void* context, zvxMemoryId id);
zvxStatusCode SysBufferFree(void* context, zvxMemoryId id);

zvxBufferAllocatorCallbacks SysBufferCallbacks(SysBufferList* list);
