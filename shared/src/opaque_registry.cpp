#include "shared/src/opaque_registry.h"

#include <algorithm>

#include "shared/src/memory_ids.h"

void OpaqueRegistry::Register(Surfaces surfaces, const zvxFrameResponse& response, const zvxFrameFormat& format) {
  surfaces = surfaces.first(std::min(surfaces.size(), IdsOf(response).size()));
  // Everything that can throw comes first, so that a failure registers nothing.
  std::map<zvxSurface*, zvxSurface> added;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    zvxSurface& internal = added[surfaces[i]];
    internal.format = format;
    internal.data.memoryId = response.memoryIds[i];
  }
  allocations_.push_back({response, {surfaces.begin(), surfaces.end()}, 1});

  for (zvxSurface* surface : surfaces) internalSurfaces_.erase(surface);
  internalSurfaces_.merge(added);
}

bool OpaqueRegistry::Share(Surfaces surfaces, zvxFrameResponse& response) {
  const auto isStillPaired = [this](zvxSurface* surface, zvxMemoryId id) {
    const zvxSurface* internal = InternalOf(surface);
    return internal && internal->data.memoryId == id;
  };
  const auto found = std::ranges::find_if(allocations_, [&](const Allocation& allocation) {
    return std::ranges::equal(surfaces, allocation.surfaces) &&
           std::ranges::equal(surfaces, IdsOf(allocation.response).first(surfaces.size()), isStillPaired);
  });
  if (found == allocations_.end()) return false;
  ++found->useCount;
  response = found->response;
  return true;
}

OpaqueRegistry::Use OpaqueRegistry::EndUse(const zvxFrameResponse& response) {
  const auto found = std::ranges::find_if(
      allocations_, [&](const Allocation& allocation) { return HaveSameIds(allocation.response, response); });
  if (found == allocations_.end()) return Use::kUnknown;
  if (--found->useCount > 0) return Use::kStillUsed;
  Unregister(found->response);
  allocations_.erase(found);
  return Use::kLast;
}

void OpaqueRegistry::Unregister(const zvxFrameResponse& response) {
  std::erase_if(internalSurfaces_,
                [&](const auto& pair) { return std::ranges::count(IdsOf(response), pair.second.data.memoryId) != 0; });
}

bool OpaqueRegistry::IsPartlyRegistered(Surfaces surfaces) const {
  const auto isRegistered = [this](zvxSurface* surface) { return internalSurfaces_.contains(surface); };
  return !std::all_of(std::ranges::find_if(surfaces, isRegistered), surfaces.end(), isRegistered);
}

zvxSurface* OpaqueRegistry::InternalOf(zvxSurface* opaque) {
  const auto found = internalSurfaces_.find(opaque);
  return found == internalSurfaces_.end() ? nullptr : &found->second;
}

zvxSurface* OpaqueRegistry::OpaqueOf(const zvxSurfaceData* internalData) const {
  for (const auto& [opaque, internal] : internalSurfaces_) {
    if (&internal.data == internalData) return opaque;
  }
  return nullptr;
}

void OpaqueRegistry::Clear() {
  internalSurfaces_.clear();
  allocations_.clear();
}
