// A core's opaque memory: for each opaque surface of the host, the internal surface that describes the real frame, and
// for each allocation the number of its users. The core guards it with its lock.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "zvx/frame.h"

class OpaqueRegistry {
 public:
  using Surfaces = std::span<zvxSurface* const>;

  enum class Use { kUnknown, kStillUsed, kLast };

  bool IsEmpty() const { return internalSurfaces_.empty(); }

  // Pairs the surfaces with the response's frames, as far as both reach, and counts the allocation's first use.
  void Register(Surfaces surfaces, const zvxFrameResponse& response, const zvxFrameFormat& format);

  // When exactly these surfaces were registered together: fills the response and counts one more use.
  bool Share(Surfaces surfaces, zvxFrameResponse& response);

  // Ends one use of the response's allocation. The last one unregisters its surfaces; the caller frees the frames.
  Use EndUse(const zvxFrameResponse& response);

  // Whether an unregistered surface follows a registered one.
  bool IsPartlyRegistered(Surfaces surfaces) const;

  // Each answers null for a surface that it does not know.
  zvxSurface* InternalOf(zvxSurface* opaque);
  zvxSurface* OpaqueOf(const zvxSurfaceData* internalData) const;

  void Clear();

 private:
  struct Allocation {
    zvxFrameResponse response;
    std::vector<zvxSurface*> surfaces;
    uint32_t useCount;
  };

  void Unregister(const zvxFrameResponse& response);

  std::map<zvxSurface*, zvxSurface> internalSurfaces_;
  std::vector<Allocation> allocations_;
};
