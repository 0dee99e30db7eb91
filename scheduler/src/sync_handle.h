// How the library's own scheduler forms a sync handle: a job number, drawn for each submission, above the index of the
// task object. The number tells a handle from those of the object's earlier and later uses.
#pragma once

#include <cstdint>

#include "scheduler/src/scheduler.h"

inline constexpr uint32_t kTaskIndexBits = 10;
inline constexpr uint32_t kMaxTasks = 1u << kTaskIndexBits;
inline constexpr uint32_t kLastJobId = UINT32_MAX >> kTaskIndexBits;

constexpr zvxSyncHandle MakeSyncHandle(uint32_t jobId, uint32_t taskIndex) {
  return jobId << kTaskIndexBits | taskIndex;
}
constexpr uint32_t TaskIndexOf(zvxSyncHandle handle) { return handle % kMaxTasks; }
constexpr uint32_t JobIdOf(zvxSyncHandle handle) { return handle >> kTaskIndexBits; }

// Never 0, and so neither is a handle.
constexpr uint32_t NextJobId(uint32_t jobId) { return jobId % kLastJobId + 1; }
