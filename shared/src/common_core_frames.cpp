// CommonCORE: allocating, locking and freeing frames.
#include "shared/os/trace.h"
#include "shared/src/common_core.h"
#include "shared/src/operator_core.h"

namespace {

constexpr uint32_t kTraceLevelAllocation = 8;

using Callbacks = zvxFrameAllocatorCallbacks;

}  // namespace

bool CommonCORE::SetMemIdPrefix(uint32_t prefix) {
  Lock lock(mutex_);
  return frames_.SetPrefix(prefix);
}

zvxStatusCode CommonCORE::AllocFrames(zvxFrameRequest* request, zvxFrameResponse* response, bool needsCopy) try {
  if (!request || !response) return ZVX_E_NULL_POINTER;
  Lock lock(mutex_);
  if (needsCopy && !copier_) {
    copier_ = std::make_unique<FastCopy>();
    copier_->Initialize();
  }
  const bool onlyHostCanServe = request->type & kMemoryExternal;
  if (!hostFrameAllocator_) return onlyHostCanServe ? ZVX_E_OUT_OF_MEMORY : AllocInternalFrames(request, response);

  const zvxStatusCode status = AllocHostFrames(*request, *response);
  if (status == ZVX_E_UNSUPPORTED) return onlyHostCanServe ? status : AllocInternalFrames(request, response);
  ZVX_TRACE_VALUE(kTraceLevelAllocation, "sts = ", "%d", status);
  return status;
} catch (...) {
  return ZVX_E_OUT_OF_MEMORY;
}

zvxStatusCode CommonCORE::AllocHostFrames(zvxFrameRequest& request, zvxFrameResponse& response) {
  // To the host's allocator, opaque frames are internal ones like any other.
  zvxFrameRequest hostRequest = request;
  if (request.type & kMemoryOpaque) hostRequest.type = (request.type & ~kMemoryOpaque) | kMemoryInternal;
  const Callbacks& allocator = *hostFrameAllocator_;
  if (zvxStatusCode status = allocator.Alloc(allocator.context, &hostRequest, &response)) return status;
  return frames_.RegisterMemIds(response, allocator);
}

zvxStatusCode CommonCORE::AllocInternalFrames(zvxFrameRequest* request, zvxFrameResponse* response) try {
  if (request->type & (kMemoryVideo | kMemoryVideoProcessing)) return ZVX_E_UNSUPPORTED;
  Lock lock(mutex_);
  if ((request->type & kMemoryExternal) && frames_.HasInternalAllocator(request->type)) return ZVX_E_OUT_OF_MEMORY;

  auto allocator = std::make_unique<zvxWideSWFrameAllocator>(request->type, bufferAllocator_);
  const Callbacks callbacks = allocator->callbacks;
  if (zvxStatusCode status = callbacks.Alloc(callbacks.context, request, response)) return status;
  return frames_.RegisterMemIds(*response, callbacks, std::move(allocator));
} catch (...) {
  return ZVX_E_OUT_OF_MEMORY;
}

zvxStatusCode CommonCORE::FreeFrames(zvxFrameResponse* response, bool search) try {
  if (!response) return ZVX_E_NULL_POINTER;
  {
    Lock lock(mutex_);
    const OpaqueRegistry::Use use = opaque_.EndUse(*response);
    if (use == OpaqueRegistry::Use::kStillUsed) return ZVX_OK;
    if (use == OpaqueRegistry::Use::kLast) return FreeInternalFrames(response);
  }
  if (!search) return ZVX_E_INCONSISTENT;
  OperatorCORE* joined = JoinedCores(search);
  if (joined && joined->CallOnEachCore(&VideoCORE::FreeFrames, response) == ZVX_OK) return ZVX_OK;
  return FreeInternalFrames(response);
} catch (...) {
  return ZVX_E_INCONSISTENT;
}

zvxStatusCode CommonCORE::FreeInternalFrames(zvxFrameResponse* response) try {
  if (!response) return ZVX_E_NULL_POINTER;
  Lock lock(mutex_);
  return frames_.Free(*response);
} catch (...) {
  return ZVX_E_INCONSISTENT;
}

zvxMemoryId CommonCORE::GetAllocatorMemId(zvxMemoryId id) {
  Lock lock(mutex_);
  const auto frame = frames_.FindAllocator(id);
  return frame ? frame->id : nullptr;
}

template <typename Callback, typename Argument>
std::optional<zvxStatusCode> CommonCORE::CallFrameOwner(Callback callback, zvxMemoryId id, Argument argument) {
  Lock lock(mutex_);
  const auto frame = frames_.FindAllocator(id);
  if (!frame) return std::nullopt;
  return (frame->allocator.*callback)(frame->allocator.context, frame->id, argument);
}

zvxStatusCode CommonCORE::LockFrame(zvxMemoryId id, zvxSurfaceData* data) try {
  if (!id) return ZVX_E_BAD_HANDLE;
  if (!data) return ZVX_E_NULL_POINTER;
  return CallFrameOwner(&Callbacks::Lock, id, data).value_or(ZVX_E_BAD_HANDLE);
} catch (...) {
  return ZVX_E_BAD_HANDLE;
}

zvxStatusCode CommonCORE::UnlockFrame(zvxMemoryId id, zvxSurfaceData* data) try {
  return CallFrameOwner(&Callbacks::Unlock, id, data).value_or(ZVX_E_BAD_HANDLE);
} catch (...) {
  return ZVX_E_BAD_HANDLE;
}

zvxStatusCode CommonCORE::GetFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) try {
  if (!id) return ZVX_E_BAD_HANDLE;
  if (!handle) return ZVX_E_NULL_POINTER;
  if (const auto status = CallFrameOwner(&Callbacks::GetHandle, id, handle)) return *status;
  OperatorCORE* joined = JoinedCores(search);
  return joined ? joined->CallOnEachCore(&VideoCORE::GetFrameHandle, id, handle) : ZVX_E_INCONSISTENT;
} catch (...) {
  return ZVX_E_INCONSISTENT;
}

// An input frame belongs to an opaque surface of this core, to the host's allocator, or to a joined core.
template <typename Callback, typename Operation, typename Argument>
zvxStatusCode CommonCORE::CallExternalOwner(Callback callback, Operation onJoinedCore, zvxMemoryId id,
                                            Argument argument, bool search) {
  {
    Lock lock(mutex_);
    if (!opaque_.IsEmpty() && CallFrameOwner(callback, id, argument) == ZVX_OK) return ZVX_OK;
    if (!argument) return ZVX_E_NULL_POINTER;
    if (hostFrameAllocator_) return (*hostFrameAllocator_.*callback)(hostFrameAllocator_->context, id, argument);
  }
  OperatorCORE* joined = JoinedCores(search);
  return joined ? joined->CallOnEachCore(onJoinedCore, id, argument) : ZVX_E_INCONSISTENT;
}

zvxStatusCode CommonCORE::LockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) try {
  if (!data) return ZVX_E_NULL_POINTER;
  return CallExternalOwner(&Callbacks::Lock, &VideoCORE::LockExternalFrame, id, data, search);
} catch (...) {
  return ZVX_E_LOCK_FAILED;
}

zvxStatusCode CommonCORE::UnlockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) try {
  return CallExternalOwner(&Callbacks::Unlock, &VideoCORE::UnlockExternalFrame, id, data, search);
} catch (...) {
  return ZVX_E_LOCK_FAILED;
}

zvxStatusCode CommonCORE::GetExternalFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) try {
  if (!handle) return ZVX_E_NULL_POINTER;
  return CallExternalOwner(&Callbacks::GetHandle, &VideoCORE::GetExternalFrameHandle, id, handle, search);
} catch (...) {
  return ZVX_E_INCONSISTENT;
}
