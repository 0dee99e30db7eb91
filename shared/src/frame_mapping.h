// Keeps a frame that is named by a memory id mapped for as long as a block needs its planes.
#pragma once

#include <utility>

#include "shared/src/video_core.h"

class FrameMapping {
 public:
  // Whose memory id it is: one that the core handed out, or that of an input frame.
  enum Owner { kInternal, kExternal };

  explicit FrameMapping(VideoCORE& core) : core_(core) {}
  FrameMapping(const FrameMapping&) = delete;
  FrameMapping& operator=(const FrameMapping&) = delete;
  ~FrameMapping() { Unmap(); }

  // Sets the planes and the pitch of `data`, which outlives the mapping. At most once.
  zvxStatusCode Map(Owner owner, zvxMemoryId id, zvxSurfaceData& data) {
    owner_ = owner;
    id_ = id;
    const zvxStatusCode status =
        owner == kExternal ? core_.LockExternalFrame(id, &data, kSearchJoinedCores) : core_.LockFrame(id, &data);
    if (status >= ZVX_OK) data_ = &data;
    return status;
  }

  // For callers that want the status. ZVX_OK when nothing is mapped.
  zvxStatusCode Unmap() {
    zvxSurfaceData* data = std::exchange(data_, nullptr);
    if (!data) return ZVX_OK;
    return owner_ == kExternal ? core_.UnlockExternalFrame(id_, data, kSearchJoinedCores)
                               : core_.UnlockFrame(id_, data);
  }

 private:
  VideoCORE& core_;
  Owner owner_ = kInternal;
  zvxMemoryId id_ = nullptr;
  zvxSurfaceData* data_ = nullptr;
};
