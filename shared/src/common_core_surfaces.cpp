// CommonCORE: opaque surfaces, and the lock counters of all surfaces.
#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#include "shared/src/common_core.h"
#include "shared/src/memory_ids.h"
#include "shared/src/operator_core.h"

namespace {

bool CanStep(uint16_t count, int step) { return step > 0 ? count < std::numeric_limits<uint16_t>::max() : count > 0; }

zvxStatusCode StepCounter(uint16_t& counter, int step) {
  const std::atomic_ref shared(counter);
  uint16_t count = shared;
  do {
    if (!CanStep(count, step)) return ZVX_E_LOCK_FAILED;
  } while (!shared.compare_exchange_weak(count, static_cast<uint16_t>(count + step)));
  return ZVX_OK;
}

// The opaque counter changes last: the host reuses the surface as soon as it reads 0 there.
zvxStatusCode StepBothCounters(uint16_t& internal, uint16_t& opaque, int step) {
  if (zvxStatusCode status = StepCounter(internal, step)) return status;
  const zvxStatusCode status = StepCounter(opaque, step);
  if (status != ZVX_OK) StepCounter(internal, -step);
  return status;
}

}  // namespace

zvxStatusCode CommonCORE::AllocOpaqueFrames(zvxFrameRequest* request, zvxFrameResponse* response, zvxSurface** surfaces,
                                            uint32_t count) try {
  if (!request || !response) return ZVX_E_NULL_POINTER;
  if (!surfaces || count == 0 || !IsOpaqueRequestValid(request, surfaces, count, kSearchJoinedCores)) {
    return ZVX_E_OUT_OF_MEMORY;
  }
  if (FindOpaqueAllocation(surfaces, count, response, kSearchJoinedCores)) return ZVX_OK;

  Lock lock(mutex_);
  if (zvxStatusCode status = AllocFrames(request, response, kNeedsCopy)) return status;
  try {
    opaque_.Register({surfaces, count}, *response, request->format);
  } catch (const std::bad_alloc&) {
    FreeInternalFrames(response);
    throw;
  }
  return ZVX_OK;
} catch (...) {
  return ZVX_E_OUT_OF_MEMORY;
}

bool CommonCORE::IsOpaqueRequestValid(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count, bool search) {
  if ((surfaces && count != request->minimumCount) || !(request->type & kMemoryOpaque)) return false;
  if (Lock lock(mutex_); surfaces && opaque_.IsPartlyRegistered({surfaces, count})) return false;
  OperatorCORE* joined = JoinedCores(search);
  return !joined || joined->IsOpaqueRequestValidOnAll(request, surfaces, count);
}

bool CommonCORE::FindOpaqueAllocation(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response, bool search) {
  if (!surfaces || count == 0) return false;
  if (Lock lock(mutex_); opaque_.InternalOf(surfaces[0])) return opaque_.Share({surfaces, count}, *response);
  OperatorCORE* joined = JoinedCores(search);
  return joined && joined->FindOpaqueAllocationOnAny(surfaces, count, response);
}

zvxSurface* CommonCORE::GetInternalSurface(zvxSurface* opaque, bool search) {
  if (!opaque) return nullptr;
  if (Lock lock(mutex_); zvxSurface* internal = opaque_.InternalOf(opaque)) return internal;
  OperatorCORE* joined = JoinedCores(search);
  return joined ? joined->FindSurfaceOnAny(&VideoCORE::GetInternalSurface, opaque) : nullptr;
}

zvxSurface* CommonCORE::GetOpaqueSurface(zvxSurface* internal, bool search) {
  if (!internal) return nullptr;
  if (Lock lock(mutex_); zvxSurface* opaque = opaque_.OpaqueOf(&internal->data)) return opaque;
  OperatorCORE* joined = JoinedCores(search);
  return joined ? joined->FindSurfaceOnAny(&VideoCORE::GetOpaqueSurface, internal) : nullptr;
}

void CommonCORE::AddOpaqueMapping(const zvxFrameResponse& response) {
  Lock lock(mutex_);
  opaqueMappings_.push_back(response);
}

zvxFrameResponse* CommonCORE::TakeOpaqueMapping(zvxFrameResponse* response) {
  Lock lock(mutex_);
  const auto found = std::ranges::find_if(
      opaqueMappings_, [response](const zvxFrameResponse& mapping) { return HaveSameIds(mapping, *response); });
  if (found == opaqueMappings_.end()) return nullptr;
  *response = *found;
  opaqueMappings_.erase(found);
  return response;
}

zvxStatusCode CommonCORE::ChangeFrameRef(zvxSurfaceData* data, int step, bool search) {
  if (!data) return ZVX_E_NULL_POINTER;
  if (!CanStep(std::atomic_ref(data->lockCount), step)) return ZVX_E_LOCK_FAILED;
  if (Lock lock(mutex_); zvxSurface* opaque = opaque_.OpaqueOf(data)) {
    return StepBothCounters(data->lockCount, opaque->data.lockCount, step);
  }
  if (!search) return ZVX_E_BAD_HANDLE;

  // The surface may be the internal one of a joined core; otherwise it has only its own counter.
  const auto operation = step > 0 ? &VideoCORE::IncreaseFrameRef : &VideoCORE::DecreaseFrameRef;
  OperatorCORE* joined = JoinedCores(search);
  if (joined && joined->CallOnEachCore(operation, data) == ZVX_OK) return ZVX_OK;
  return StepCounter(data->lockCount, step);
}

zvxStatusCode CommonCORE::IncreaseFrameRef(zvxSurfaceData* data, bool search) {
  return ChangeFrameRef(data, +1, search);
}

zvxStatusCode CommonCORE::DecreaseFrameRef(zvxSurfaceData* data, bool search) {
  return ChangeFrameRef(data, -1, search);
}

zvxStatusCode CommonCORE::IncreaseRefCounter(uint16_t* counter) { return StepCounter(*counter, +1); }

zvxStatusCode CommonCORE::DecreaseRefCounter(uint16_t* counter) { return StepCounter(*counter, -1); }
