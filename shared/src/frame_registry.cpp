#include "shared/src/frame_registry.h"

#include <algorithm>
#include <new>

#include "shared/src/memory_ids.h"

namespace {

constexpr int kIndexBits = 15;
constexpr uint32_t kLastIndex = (1 << kIndexBits) - 1;
constexpr uint32_t kLastPrefix = 0x7FFF;

}  // namespace

bool FrameRegistry::SetPrefix(uint32_t prefix) {
  if (prefix > kLastPrefix) return false;
  prefix_ = prefix;
  return true;
}

// The first unused id after `previous`, which is null to start at the beginning; null when none is left.
zvxMemoryId FrameRegistry::NextFreeMemId(zvxMemoryId previous) const {
  for (uintptr_t index = (ToNumber(previous) & kLastIndex) + 1; index <= kLastIndex; ++index) {
    const zvxMemoryId id = ToMemoryId(prefix_ << kIndexBits | index);
    if (!frames_.contains(id)) return id;
  }
  return nullptr;
}

// Enters all of the allocation's frames, or none.
zvxStatusCode FrameRegistry::Enter(const std::shared_ptr<Allocation>& allocation) {
  std::map<zvxMemoryId, Entry> entries;
  zvxMemoryId id = nullptr;
  for (zvxMemoryId allocatorId : IdsOf(allocation->original)) {
    id = NextFreeMemId(id);
    if (!id) return ZVX_E_INCONSISTENT;
    allocation->coreIds.push_back(id);
    entries.emplace(id, Entry{allocation, allocatorId});
  }
  frames_.merge(entries);
  return ZVX_OK;
}

zvxStatusCode FrameRegistry::RegisterMemIds(zvxFrameResponse& response, const zvxFrameAllocatorCallbacks& allocator,
                                            std::unique_ptr<zvxBaseWideFrameAllocator> internal) {
  zvxStatusCode status = ZVX_E_OUT_OF_MEMORY;
  try {
    const auto allocation = std::make_shared<Allocation>(Allocation{allocator, response, {}, nullptr});
    status = Enter(allocation);
    if (status == ZVX_OK) {
      allocation->internal = std::move(internal);
      response.memoryIds = allocation->coreIds.data();
      return ZVX_OK;
    }
  } catch (const std::bad_alloc&) {
    // Falls through to give the frames back.
  }
  allocator.Free(allocator.context, &response);
  response = {};
  return status;
}

zvxStatusCode FrameRegistry::Free(zvxFrameResponse& response) {
  if (response.frameCount == 0) return ZVX_OK;
  const auto first = response.memoryIds ? frames_.find(response.memoryIds[0]) : frames_.end();
  if (first == frames_.end()) return ZVX_E_BAD_HANDLE;
  const std::shared_ptr<Allocation> allocation = first->second.allocation;
  if (!std::ranges::equal(IdsOf(response), allocation->coreIds)) return ZVX_E_BAD_HANDLE;

  zvxFrameResponse original = allocation->original;
  if (zvxStatusCode status = allocation->allocator.Free(allocation->allocator.context, &original)) return status;
  for (zvxMemoryId id : allocation->coreIds) frames_.erase(id);
  response.memoryIds = nullptr;
  return ZVX_OK;
}

std::optional<FrameRegistry::Frame> FrameRegistry::FindAllocator(zvxMemoryId id) const {
  const auto found = frames_.find(id);
  if (found == frames_.end()) return std::nullopt;
  return Frame{found->second.allocation->allocator, found->second.allocatorId};
}

bool FrameRegistry::HasInternalAllocator(uint16_t type) const {
  return std::ranges::any_of(frames_, [type](const auto& frame) {
    const auto& internal = frame.second.allocation->internal;
    return internal && internal->type == type;
  });
}
