/*
 * Serves the allocator callbacks from ordinary heap memory. Callbacks hands out the object's own
 * address as context, so the object has to stay in place for as long as they are in use. An id is
 * the address of a Frame, which Lock turns into plane pointers, and Find checks it against the
 * live allocations first.
 */
#include "tests/support/video_memory.h"

#include <algorithm>

namespace {

// Adapts a member function to a plain callback; the parameter types are deduced from the pointer
// type that it is assigned to.
template <auto operation, typename... Arguments>
zvxStatusCode Callback(void* context, Arguments... arguments) {
  return (static_cast<VideoMemory*>(context)->*operation)(arguments...);
}

}  // namespace

zvxFrameAllocatorCallbacks VideoMemory::Callbacks() {
  return {{},
          this,
          Callback<&VideoMemory::Alloc>,
          Callback<&VideoMemory::Lock>,
          Callback<&VideoMemory::Unlock>,
          Callback<&VideoMemory::GetHandle>,
          Callback<&VideoMemory::Free>};
}

zvxStatusCode VideoMemory::Alloc(zvxFrameRequest* request, zvxFrameResponse* response) {
  lastRequestType_ = request->type;
  if (!(request->type & kMemoryVideo)) return ZVX_E_UNSUPPORTED;
  const uint32_t pitch = request->format.width + kRowPadding;
  const uint32_t height = request->format.height;
  Allocation& allocation = allocations_.emplace_back();
  // NV12 takes one and a half bytes per pixel: 64x48 has a pitch of 112 and takes 112 * 48 * 3 / 2
  // = 8064 bytes. The frames are made in one go, because growing the vector later would move them
  // and break the ids.
  allocation.frames.assign(request->suggestedCount + extraFrames,
                           {std::vector<uint8_t>(pitch * height * 3 / 2), pitch, height});
  for (Frame& frame : allocation.frames) allocation.ids.push_back(&frame);
  // The caller gets the allocation's own array. It stays put until Free, since a list doesn't move
  // its other elements.
  response->memoryIds = allocation.ids.data();
  response->frameCount = static_cast<uint16_t>(allocation.ids.size());
  return ZVX_OK;
}

VideoMemory::Frame* VideoMemory::Find(zvxMemoryId id) {
  // Compares the id without following it, so a stale one gives null instead of a read of freed
  // memory.
  const bool known = std::ranges::any_of(
      allocations_, [id](const Allocation& allocation) { return std::ranges::count(allocation.ids, id) != 0; });
  return known ? static_cast<Frame*>(id) : nullptr;
}

zvxStatusCode VideoMemory::Lock(zvxMemoryId id, zvxSurfaceData* data) {
  Frame* frame = Find(id);
  if (!frame) return ZVX_E_BAD_HANDLE;
  ++locked_;
  data->y = frame->bytes.data();
  data->uv = data->y + frame->pitch * frame->height;
  data->SetPitch(frame->pitch);
  return ZVX_OK;
}

zvxStatusCode VideoMemory::Unlock(zvxMemoryId id, zvxSurfaceData* data) {
  if (!Find(id)) return ZVX_E_BAD_HANDLE;
  --locked_;
  if (data) data->y = data->uv = nullptr;
  return ZVX_OK;
}

zvxStatusCode VideoMemory::GetHandle(zvxMemoryId id, zvxHandle* handle) {
  *handle = Find(id);
  return *handle ? ZVX_OK : ZVX_E_BAD_HANDLE;
}

// Like a real allocator, it knows an allocation only by the very array that it handed out.
zvxStatusCode VideoMemory::Free(zvxFrameResponse* response) {
  const auto matches = [response](const Allocation& allocation) {
    return allocation.ids.data() == response->memoryIds;
  };
  // Removing the entry frees its frames as well, so their ids are unknown from then on.
  return allocations_.remove_if(matches) != 0 ? ZVX_OK : ZVX_E_BAD_HANDLE;
}
