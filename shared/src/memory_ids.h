// Memory ids as numbers, and as the list that a response holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "zvx/frame.h"
#include "zvx/types.h"

inline zvxMemoryId ToMemoryId(uintptr_t number) { return reinterpret_cast<zvxMemoryId>(number); }
inline uintptr_t ToNumber(zvxMemoryId id) { return reinterpret_cast<uintptr_t>(id); }

// Empty for a response whose frames have been freed.
inline std::span<zvxMemoryId> IdsOf(const zvxFrameResponse& response) {
  return {response.memoryIds, response.memoryIds ? response.frameCount : size_t{0}};
}

inline bool HaveSameIds(const zvxFrameResponse& a, const zvxFrameResponse& b) {
  return std::ranges::equal(IdsOf(a), IdsOf(b));
}
