#include "shared/src/common_core.h"

#include "scheduler/src/ownership.h"
#include "shared/os/thread.h"
#include "shared/src/session.h"

CommonCORE::CommonCORE(uint32_t workingThreadCount, _zvxSession* session)
    : workingThreadCount_(workingThreadCount),
      session_(session),
      bufferAllocator_(SysBufferCallbacks(&systemBuffers_)) {}

void CommonCORE::Destroy(uint32_t flags) { DestroyObject(this, flags); }

void CommonCORE::ClearTables() {
  Lock lock(mutex_);
  opaqueMappings_.clear();
  opaque_.Clear();
  frames_.Clear();
  handles_.ReleaseDevice();
}

zvxStatusCode CommonCORE::GetHandle(uint32_t type, zvxHandle* handle) {
  Lock lock(mutex_);
  return handles_.Get(type, handle);
}

zvxStatusCode CommonCORE::SetHandle(uint32_t type, zvxHandle handle) {
  Lock lock(mutex_);
  return handles_.Set(type, handle);
}

zvxStatusCode CommonCORE::SetBufferAllocator(zvxBufferAllocatorCallbacks* allocator) {
  Lock lock(mutex_);
  if (!allocator) return ZVX_OK;
  if (bufferAllocatorSet_) return ZVX_E_INCONSISTENT;
  bufferAllocator_ = *allocator;
  bufferAllocatorSet_ = true;
  return ZVX_OK;
}

zvxStatusCode CommonCORE::SetFrameAllocator(zvxFrameAllocatorCallbacks* allocator) {
  Lock lock(mutex_);
  if (!allocator) return ZVX_OK;
  if (hostFrameAllocator_) return ZVX_E_INCONSISTENT;
  hostFrameAllocator_ = *allocator;
  if (session_) session_->callbacks.frameAllocator = *allocator;
  return ZVX_OK;
}

bool CommonCORE::IsExternalFrameAllocator() {
  Lock lock(mutex_);
  return hostFrameAllocator_.has_value();
}

template <typename Callback, typename... Arguments>
zvxStatusCode CommonCORE::CallBufferAllocator(zvxStatusCode onException, Callback callback,
                                              Arguments... arguments) try {
  Lock lock(mutex_);
  return (bufferAllocator_.*callback)(bufferAllocator_.context, arguments...);
} catch (...) {
  return onException;
}

zvxStatusCode CommonCORE::AllocBuffer(uint32_t size, uint16_t type, zvxMemoryId* id) {
  return CallBufferAllocator(ZVX_E_OUT_OF_MEMORY, &zvxBufferAllocatorCallbacks::Alloc, size, type, id);
}

zvxStatusCode CommonCORE::LockBuffer(zvxMemoryId id, uint8_t** bytes) {
  return CallBufferAllocator(ZVX_E_BAD_HANDLE, &zvxBufferAllocatorCallbacks::Lock, id, bytes);
}

zvxStatusCode CommonCORE::UnlockBuffer(zvxMemoryId id) {
  return CallBufferAllocator(ZVX_E_BAD_HANDLE, &zvxBufferAllocatorCallbacks::Unlock, id);
}

zvxStatusCode CommonCORE::FreeBuffer(zvxMemoryId id) {
  return CallBufferAllocator(ZVX_E_INCONSISTENT, &zvxBufferAllocatorCallbacks::Free, id);
}

zvxStatusCode CommonCORE::WakeOwnerTasks(const void* owner) {
  return session_ && session_->scheduler ? session_->scheduler->WakeOwnerTasks(owner) : ZVX_OK;
}

void* CommonCORE::GetCoreInterface(const zvxInterfaceId* id) { return id && *id == kCoreInterfaceId ? this : nullptr; }

uint16_t CommonCORE::GetProcessorCount() { return static_cast<uint16_t>(kelp_get_cpu_count()); }

OperatorCORE* CommonCORE::JoinedCores(bool search) const {
  return search && session_ ? session_->joinedCores.get() : nullptr;
}
