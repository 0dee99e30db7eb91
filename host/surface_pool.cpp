/*
 * Makes a pool of input surfaces and lets the host find an idle one and fill it. The type bits of
 * the request decide in the constructor where the planes lie, and Write later follows the same
 * choice to reach them.
 */
#include "host/surface_pool.h"

#include <algorithm>
#include <atomic>

#include "host/error.h"
#include "shared/src/frame_mapping.h"

namespace Host {

SurfacePool::SurfacePool(VideoCORE& core, zvxFrameRequest request)
    : core_(core), type_(request.type), surfaces_(request.suggestedCount) {
  for (zvxSurface& surface : surfaces_) {
    surface.format = request.format;
    // These addresses stay valid because surfaces_ gets its full size in the initialiser and is
    // not resized afterwards.
    pointers_.push_back(&surface);
  }
  // Tested first, so a type with both the opaque and the video bit allocates nothing here.
  if (type_ & kMemoryOpaque) return;
  if (type_ & kMemoryVideo) {
    AllocateVideoMemory(request);
  } else {
    AllocateSystemMemory();
  }
}

SurfacePool::~SurfacePool() { core_.FreeFrames(&videoFrames_, kSearchJoinedCores); }

// A surface takes memory only once it is used, so coding starts sooner.
void SurfacePool::AllocateSystemMemory() {
  for (zvxSurface& surface : surfaces_) {
    // Widened before multiplying, as two 16-bit sizes can overflow an int. At 1920x1088, luma
    // takes 2,088,960 bytes and the interleaved chroma half of that, 3,133,440 together.
    const size_t lumaBytes = size_t{surface.format.width} * surface.format.height;
    surface.data.y = systemFrames_.emplace_back(lumaBytes + lumaBytes / 2).data();
    surface.data.uv = surface.data.y + lumaBytes;
    surface.data.SetPitch(surface.format.width);
  }
}

void SurfacePool::AllocateVideoMemory(zvxFrameRequest& request) {
  // Every surface needs a frame of its own, so the minimum is raised to the full count.
  request.minimumCount = request.suggestedCount;
  ThrowOnFailure(core_.AllocFrames(&request, &videoFrames_, kNeedsCopy), "allocate video memory");
  // A host's surfaces carry the ids of its allocator, not those of the core.
  for (size_t i = 0; i < std::min<size_t>(surfaces_.size(), videoFrames_.frameCount); ++i) {
    surfaces_[i].data.memoryId = core_.GetAllocatorMemId(videoFrames_.memoryIds[i]);
  }
}

zvxExtOpaqueSurfaces SurfacePool::DescribeOpaque(uint16_t memoryType) {
  zvxExtOpaqueSurfaces buffer{};
  buffer.header = {kExtOpaqueSurfaces, sizeof buffer};
  // The record borrows the pool's pointer array, so it must not be used after the pool is gone.
  buffer.surfaces = pointers_.data();
  buffer.memoryType = memoryType;
  buffer.surfaceCount = Size();
  return buffer;
}

zvxSurface* SurfacePool::FindFree() {
  // Finding a surface does not reserve it: until its lock count rises, another call can return the
  // same one.
  const auto found = std::ranges::find_if(
      surfaces_, [](zvxSurface& surface) { return std::atomic_ref(surface.data.lockCount).load() == 0; });
  return found == surfaces_.end() ? nullptr : &*found;
}

zvxStatusCode SurfacePool::Write(zvxSurface& surface, const FrameWriter& write) {
  if (!systemFrames_.empty()) {
    write(surface.data);
    return ZVX_OK;
  }
  const zvxSurface* frame = type_ & kMemoryOpaque ? core_.GetInternalSurface(&surface, kSearchJoinedCores) : &surface;
  if (!frame) return ZVX_E_BAD_HANDLE;

  // The planes are mapped into a local record, which leaves the surface's own pointers unset.
  zvxSurfaceData planes{};
  FrameMapping mapping(core_);
  if (zvxStatusCode status = mapping.Map(FrameMapping::kExternal, frame->data.memoryId, planes)) return status;
  write(planes);
  return mapping.Unmap();
}

}  // namespace Host
