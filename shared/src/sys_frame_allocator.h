// The frame allocator that a core makes for each internal allocation. It takes one buffer per frame from a buffer
// allocator, and lays the frame's planes out in it when the frame is locked. The core calls it under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "zvx/allocators.h"

// An allocator object serves one allocation. Its destructor frees no frame.
class zvxBaseWideFrameAllocator {
 public:
  zvxBaseWideFrameAllocator(uint16_t memoryType, const zvxBufferAllocatorCallbacks& bufferAllocator)
      : buffers(bufferAllocator), type(memoryType) {}
  zvxBaseWideFrameAllocator(const zvxBaseWideFrameAllocator&) = delete;
  zvxBaseWideFrameAllocator& operator=(const zvxBaseWideFrameAllocator&) = delete;
  virtual ~zvxBaseWideFrameAllocator() = default;

  zvxFrameAllocatorCallbacks callbacks{};
  const zvxBufferAllocatorCallbacks buffers;
  std::vector<zvxMemoryId> frameIds;  // the buffers' ids, which the response points to
  const uint16_t type;
};

// Fills `callbacks` with the five functions below, and itself as their context.
class zvxWideSWFrameAllocator final : public zvxBaseWideFrameAllocator {
 public:
  zvxWideSWFrameAllocator(uint16_t memoryType, const zvxBufferAllocatorCallbacks& bufferAllocator);
};

// Makes up to the suggested count of frames, and leaves nothing allocated when it cannot reach the minimum.
zvxStatusCode SysFrameAlloc(void* context, zvxFrameRequest* request, zvxFrameResponse* response);
zvxStatusCode SysFrameLock(void* context, zvxMemoryId id, zvxSurfaceData* data);
zvxStatusCode SysFrameUnlock(void* context, zvxMemoryId id, zvxSurfaceData* data);
zvxStatusCode SysFrameGetHandle(void* context, zvxMemoryId id, zvxHandle* handle);
zvxStatusCode SysFrameFree(void* context, zvxFrameResponse* response);
