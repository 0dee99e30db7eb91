#include "shared/src/core_callback_table.h"

#include <limits>
#include <vector>

#include "shared/src/common_core.h"
#include "shared/src/session.h"

namespace {

// The frame-allocator entries. Their context is the core.

template <typename Operation>
zvxStatusCode OnCore(void* context, Operation operation) {
  return context ? operation(*static_cast<VideoCORE*>(context)) : ZVX_E_NULL_POINTER;
}

zvxStatusCode CoreTable_FrameAlloc(void* context, zvxFrameRequest* request, zvxFrameResponse* response) {
  return OnCore(context, [&](VideoCORE& core) { return core.AllocFrames(request, response, kNeedsCopy); });
}

zvxStatusCode CoreTable_FrameLock(void* context, zvxMemoryId id, zvxSurfaceData* data) {
  return OnCore(context, [&](VideoCORE& core) {
    return core.IsExternalFrameAllocator() ? core.LockExternalFrame(id, data, kSearchJoinedCores)
                                           : core.LockFrame(id, data);
  });
}

zvxStatusCode CoreTable_FrameUnlock(void* context, zvxMemoryId id, zvxSurfaceData* data) {
  return OnCore(context, [&](VideoCORE& core) {
    return core.IsExternalFrameAllocator() ? core.UnlockExternalFrame(id, data, kSearchJoinedCores)
                                           : core.UnlockFrame(id, data);
  });
}

zvxStatusCode CoreTable_FrameGetHandle(void* context, zvxMemoryId id, zvxHandle* handle) {
  return OnCore(context, [&](VideoCORE& core) {
    return core.IsExternalFrameAllocator() ? core.GetExternalFrameHandle(id, handle, kSearchJoinedCores)
                                           : core.GetFrameHandle(id, handle, kSearchJoinedCores);
  });
}

zvxStatusCode CoreTable_FrameFree(void* context, zvxFrameResponse* response) {
  return OnCore(context, [&](VideoCORE& core) { return core.FreeFrames(response, kSearchJoinedCores); });
}

// The session entries. Their context is the session.

_zvxSession& SessionOf(void* context) { return *static_cast<_zvxSession*>(context); }

zvxStatusCode FailureOf(const _zvxSession& session) { return session.scheduler ? ZVX_E_FAILED : ZVX_E_NOT_INITIALIZED; }

zvxStatusCode CheckSession(void* context) {
  if (!context) return ZVX_E_BAD_HANDLE;
  return SessionOf(context).core.Get() ? ZVX_OK : ZVX_E_NOT_INITIALIZED;
}

// For the entries that are one operation of the core.
template <typename Operation, typename... Arguments>
zvxStatusCode ForwardToCore(void* context, Operation VideoCORE::*operation, Arguments... arguments) try {
  if (zvxStatusCode status = CheckSession(context)) return status;
  return (SessionOf(context).core.Get()->*operation)(arguments...);
} catch (...) {
  return ZVX_E_NULL_POINTER;
}

zvxStatusCode CoreTable_GetCoreInfo(void* context, zvxCoreInfo* info) try {
  if (!context) return ZVX_E_BAD_HANDLE;
  const _zvxSession& session = SessionOf(context);
  if (!session.scheduler) return ZVX_E_NOT_INITIALIZED;
  if (!info) return ZVX_E_NULL_POINTER;

  *info = {};
  zvxSchedulerInitParams params{};
  if (zvxStatusCode status = session.scheduler->GetInitParams(&params)) return status;
  info->implementation = kImplementationSoftware;
  info->version = session.version;
  info->workingThreadCount = params.numberOfThreads;
  return ZVX_OK;
} catch (...) {
  return FailureOf(SessionOf(context));
}

zvxStatusCode CoreTable_GetHandle(void* context, uint32_t type, zvxHandle* handle) {
  return ForwardToCore(context, &VideoCORE::GetHandle, type, handle);
}

zvxStatusCode CoreTable_IncreaseFrameRef(void* context, zvxSurfaceData* data) {
  return ForwardToCore(context, &VideoCORE::IncreaseFrameRef, data, kSearchJoinedCores);
}

zvxStatusCode CoreTable_DecreaseFrameRef(void* context, zvxSurfaceData* data) {
  return ForwardToCore(context, &VideoCORE::DecreaseFrameRef, data, kSearchJoinedCores);
}

zvxStatusCode CoreTable_CopySurface(void* context, zvxSurface* destination, zvxSurface* source) {
  return ForwardToCore(context, &VideoCORE::CopySurface, destination, source);
}

zvxStatusCode CoreTable_ReservedOp(void* context, void* first, uint32_t second, void* third) {
  return ForwardToCore(context, &VideoCORE::ReservedSlot43, first, second, third);
}

// For the two entries that map and unmap opaque surfaces.
template <typename Operation>
zvxStatusCode OnOpaqueSurfaces(void* context, zvxSurface** surfaces, uint32_t count, Operation operation) try {
  if (zvxStatusCode status = CheckSession(context)) return status;
  auto* core = static_cast<CommonCORE*>(SessionOf(context).core.Get()->GetCoreInterface(&kCoreInterfaceId));
  if (!core) return ZVX_E_BAD_HANDLE;
  if (!surfaces || !surfaces[0] || count > std::numeric_limits<uint16_t>::max()) return ZVX_E_OUT_OF_MEMORY;
  return operation(*core);
} catch (...) {
  return FailureOf(SessionOf(context));
}

zvxStatusCode CoreTable_MapOpaqueSurfaces(void* context, uint32_t count, uint32_t type, zvxSurface** surfaces) {
  return OnOpaqueSurfaces(context, surfaces, count, [&](CommonCORE& core) {
    zvxFrameRequest request{};
    request.format = surfaces[0]->format;
    request.type = static_cast<uint16_t>(type);
    request.minimumCount = request.suggestedCount = static_cast<uint16_t>(count);
    zvxFrameResponse response{};
    if (zvxStatusCode status = core.AllocOpaqueFrames(&request, &response, surfaces, count)) return status;
    // Frames without their mapping could never be unmapped, and their surfaces could never be mapped again.
    try {
      core.AddOpaqueMapping(response);
    } catch (...) {
      core.FreeFrames(&response, kSearchJoinedCores);
      throw;
    }
    return ZVX_OK;
  });
}

zvxStatusCode CoreTable_UnmapOpaqueSurfaces(void* context, uint32_t count, uint32_t /*type*/, zvxSurface** surfaces) {
  return OnOpaqueSurfaces(context, surfaces, count, [&](CommonCORE& core) {
    std::vector<zvxMemoryId> ids;
    for (zvxSurface* surface : std::span(surfaces, count)) {
      const zvxSurface* internal = core.GetInternalSurface(surface, kSearchJoinedCores);
      if (!internal) return ZVX_E_BAD_HANDLE;
      ids.push_back(internal->data.memoryId);
    }
    zvxFrameResponse response{};
    response.memoryIds = ids.data();
    response.frameCount = static_cast<uint16_t>(count);
    return core.TakeOpaqueMapping(&response) ? core.FreeFrames(&response, kSearchJoinedCores) : ZVX_E_BAD_HANDLE;
  });
}

zvxStatusCode LookUpSurface(void* context, zvxSurface* (VideoCORE::*lookUp)(zvxSurface*, bool), zvxSurface* surface,
                            zvxSurface** counterpart) try {
  if (zvxStatusCode status = CheckSession(context)) return status;
  if (!counterpart) return ZVX_E_NULL_POINTER;
  *counterpart = (SessionOf(context).core.Get()->*lookUp)(surface, kSearchJoinedCores);
  return *counterpart ? ZVX_OK : ZVX_E_BAD_HANDLE;
} catch (...) {
  return FailureOf(SessionOf(context));
}

zvxStatusCode CoreTable_GetInternalSurface(void* context, zvxSurface* opaque, zvxSurface** internal) {
  return LookUpSurface(context, &VideoCORE::GetInternalSurface, opaque, internal);
}

zvxStatusCode CoreTable_GetOpaqueSurface(void* context, zvxSurface* internal, zvxSurface** opaque) {
  return LookUpSurface(context, &VideoCORE::GetOpaqueSurface, internal, opaque);
}

}  // namespace

void InitCoreCallbackTable(zvxCoreCallbackTable* table, _zvxSession* session) {
  *table = {};
  table->context = session;
  table->frameAllocator = {.reserved = {},
                           .context = session->core.Get(),
                           .Alloc = CoreTable_FrameAlloc,
                           .Lock = CoreTable_FrameLock,
                           .Unlock = CoreTable_FrameUnlock,
                           .GetHandle = CoreTable_FrameGetHandle,
                           .Free = CoreTable_FrameFree};
  table->GetCoreInfo = CoreTable_GetCoreInfo;
  table->GetHandle = CoreTable_GetHandle;
  table->IncreaseFrameRef = CoreTable_IncreaseFrameRef;
  table->DecreaseFrameRef = CoreTable_DecreaseFrameRef;
  table->CopySurface = CoreTable_CopySurface;
  table->ReservedOp = CoreTable_ReservedOp;
  table->MapOpaqueSurfaces = CoreTable_MapOpaqueSurfaces;
  table->UnmapOpaqueSurfaces = CoreTable_UnmapOpaqueSurfaces;
  table->GetInternalSurface = CoreTable_GetInternalSurface;
  table->GetOpaqueSurface = CoreTable_GetOpaqueSurface;
}
