// The memory ids that a core has handed out, and the allocation behind each. The core guards it with its lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shared/src/sys_frame_allocator.h"
#include "zvx/allocators.h"

class FrameRegistry {
 public:
  // A frame as its allocator knows it.
  struct Frame {
    const zvxFrameAllocatorCallbacks& allocator;
    zvxMemoryId id;
  };

  // Ids are prefix << 15 | index, so that those of joined cores differ. False, with the prefix kept, when the new one
  // has more than 15 bits.
  bool SetPrefix(uint32_t prefix);

  // Takes over the frames that `allocator` has just put into `response`, and puts the core's ids in their place.
  // `internal` is the object behind an internal allocator. On failure the frames are freed.
  zvxStatusCode RegisterMemIds(zvxFrameResponse& response, const zvxFrameAllocatorCallbacks& allocator,
                               std::unique_ptr<zvxBaseWideFrameAllocator> internal = nullptr);

  // Frees the frames of one whole allocation and clears the response's id pointer.
  zvxStatusCode Free(zvxFrameResponse& response);

  std::optional<Frame> FindAllocator(zvxMemoryId id) const;
  bool HasInternalAllocator(uint16_t type) const;

  // Forgets every allocation without freeing its frames.
  void Clear() { frames_.clear(); }

 private:
  struct Allocation {
    zvxFrameAllocatorCallbacks allocator;
    zvxFrameResponse original;  // as the allocator filled it
    std::vector<zvxMemoryId> coreIds;
    std::unique_ptr<zvxBaseWideFrameAllocator> internal;
  };

  struct Entry {
    std::shared_ptr<Allocation> allocation;
    zvxMemoryId allocatorId;
  };

  zvxMemoryId NextFreeMemId(zvxMemoryId previous) const;
  zvxStatusCode Enter(const std::shared_ptr<Allocation>& allocation);

  uint32_t prefix_ = 0;
  std::map<zvxMemoryId, Entry> frames_;
};
