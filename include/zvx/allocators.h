// The allocators that a host may install in a core. Every callback takes the record's context first, runs under the
// core's lock, and must not call back into the core.
#pragma once

#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"

struct zvxBufferAllocatorCallbacks {
  uint8_t reserved[16];
  void* context;
  zvxStatusCode (*Alloc)(void* context, uint32_t size, uint16_t type, zvxMemoryId* id);
  zvxStatusCode (*Lock)(void* context, zvxMemoryId id, uint8_t** bytes);
  zvxStatusCode (*Unlock)(void* context, zvxMemoryId id);
  zvxStatusCode (*Free)(void* context, zvxMemoryId id);
};
ZVX_ASSERT_SIZE(zvxBufferAllocatorCallbacks, 36);
ZVX_ASSERT_OFFSET(zvxBufferAllocatorCallbacks, context, 16);

struct zvxFrameAllocatorCallbacks {
  uint8_t reserved[16];
  void* context;
  zvxStatusCode (*Alloc)(void* context, zvxFrameRequest* request, zvxFrameResponse* response);
  zvxStatusCode (*Lock)(void* context, zvxMemoryId id, zvxSurfaceData* data);    // sets the planes and the pitch
  zvxStatusCode (*Unlock)(void* context, zvxMemoryId id, zvxSurfaceData* data);  // clears them; `data` may be null
  zvxStatusCode (*GetHandle)(void* context, zvxMemoryId id, zvxHandle* handle);
  zvxStatusCode (*Free)(void* context, zvxFrameResponse* response);
};
ZVX_ASSERT_SIZE(zvxFrameAllocatorCallbacks, 40);
ZVX_ASSERT_OFFSET(zvxFrameAllocatorCallbacks, context, 16);
