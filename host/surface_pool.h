// The host's NV12 input surfaces, in system memory, in the video memory of the session's frame allocator, or opaque.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "primitives/aligned_buffer.h"
#include "shared/src/video_core.h"
#include "zvx/ext_buffers.h"
#include "zvx/frame.h"

namespace Host {

// Fills the planes `y` and `uv`, whose rows lie Pitch() bytes apart, over the surface's whole width and height.
using FrameWriter = std::function<void(const zvxSurfaceData& planes)>;

// Outlives the encoder's use of its surfaces.
class SurfacePool {
 public:
  // Makes the suggested count of surfaces, in the memory that the request's type names. Throws Error.
  SurfacePool(VideoCORE& core, zvxFrameRequest request);
  SurfacePool(const SurfacePool&) = delete;
  SurfacePool& operator=(const SurfacePool&) = delete;
  ~SurfacePool();

  // The buffer that names an opaque pool's surfaces to Init, which then gives them memory of that type.
  zvxExtOpaqueSurfaces DescribeOpaque(uint16_t memoryType);

  uint16_t Size() const { return static_cast<uint16_t>(surfaces_.size()); }

  // A surface that the encoder does not hold, or null.
  zvxSurface* FindFree();

  // Maps one of the pool's surfaces for as long as `write` runs.
  zvxStatusCode Write(zvxSurface& surface, const FrameWriter& write);

 private:
  void AllocateSystemMemory();
  void AllocateVideoMemory(zvxFrameRequest& request);

  VideoCORE& core_;
  const uint16_t type_;
  std::vector<zvxSurface> surfaces_;
  std::vector<zvxSurface*> pointers_;
  std::vector<AlignedBuffer<uint8_t>> systemFrames_;
  zvxFrameResponse videoFrames_{};
};

}  // namespace Host
