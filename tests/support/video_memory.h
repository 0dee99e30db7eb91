// A host's frame allocator that stands in for video memory: NV12 frames with padded rows, reachable only while locked.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "zvx/allocators.h"

// Leaves requests for system memory to the core. It relies on the core's lock, so it serves one session.
class VideoMemory {
 public:
  static constexpr uint32_t kRowPadding = 48;

  zvxFrameAllocatorCallbacks Callbacks();

  size_t AllocationCount() const { return allocations_.size(); }
  int LockedCount() const { return locked_; }
  uint16_t LastRequestType() const { return lastRequestType_; }

  // Makes this many frames more than each request suggests.
  uint16_t extraFrames = 0;

 private:
  struct Frame {
    std::vector<uint8_t> bytes;
    uint32_t pitch;
    uint32_t height;
  };

  struct Allocation {
    std::vector<Frame> frames;
    std::vector<zvxMemoryId> ids;  // the frames' addresses
  };

  zvxStatusCode Alloc(zvxFrameRequest* request, zvxFrameResponse* response);
  zvxStatusCode Lock(zvxMemoryId id, zvxSurfaceData* data);
  zvxStatusCode Unlock(zvxMemoryId id, zvxSurfaceData* data);
  zvxStatusCode GetHandle(zvxMemoryId id, zvxHandle* handle);
  zvxStatusCode Free(zvxFrameResponse* response);
  Frame* Find(zvxMemoryId id);

  std::list<Allocation> allocations_;
  std::atomic<int> locked_ = 0;
  uint16_t lastRequestType_ = 0;
};
