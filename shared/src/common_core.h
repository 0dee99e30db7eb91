// This library's core. It keeps frames and buffers behind allocators, the host's where it has installed them and
// system-memory ones otherwise, and hands out memory ids of its own.
//
// One recursive lock guards its state, and allocators are called under it. Joined cores are asked only after it has
// been released, so no thread holds the locks of two cores.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "scheduler/src/unknown.h"
#include "shared/os/mutex.h"
#include "shared/src/fast_copy.h"
#include "shared/src/frame_registry.h"
#include "shared/src/host_handles.h"
#include "shared/src/opaque_registry.h"
#include "shared/src/sys_buffer_allocator.h"
#include "shared/src/video_core.h"

class OperatorCORE;

// For this identifier GetCoreInterface answers the CommonCORE itself.
inline constexpr zvxInterfaceId kCoreInterfaceId = {
    {0x3b, 0x91, 0x6e, 0x0c, 0xd4, 0x57, 0x48, 0xa2, 0xb7, 0x1d, 0x62, 0xf9, 0x85, 0xc0, 0x2e, 0x4a}};

class CommonCORE final : public VideoCORE {
 public:
  // `session` may be null; it outlives the core. The owners of frames free them before the core goes.
  CommonCORE(uint32_t workingThreadCount, _zvxSession* session);
  CommonCORE(const CommonCORE&) = delete;
  CommonCORE& operator=(const CommonCORE&) = delete;
  ~CommonCORE() = default;
  void Destroy(uint32_t flags) override;

  // Handles, allocators, buffers and the session: common_core.cpp
  zvxStatusCode GetHandle(uint32_t type, zvxHandle* handle) override;
  zvxStatusCode SetHandle(uint32_t type, zvxHandle handle) override;
  zvxStatusCode SetBufferAllocator(zvxBufferAllocatorCallbacks* allocator) override;
  zvxStatusCode SetFrameAllocator(zvxFrameAllocatorCallbacks* allocator) override;
  bool IsExternalFrameAllocator() override;
  zvxStatusCode AllocBuffer(uint32_t size, uint16_t type, zvxMemoryId* id) override;
  zvxStatusCode LockBuffer(zvxMemoryId id, uint8_t** bytes) override;
  zvxStatusCode UnlockBuffer(zvxMemoryId id) override;
  zvxStatusCode FreeBuffer(zvxMemoryId id) override;
  zvxStatusCode WakeOwnerTasks(const void* owner) override;
  void* GetCoreInterface(const zvxInterfaceId* id) override;
  uint16_t GetProcessorCount() override;
  uint32_t GetWorkingThreadCount() override { return workingThreadCount_; }
  _zvxSession* GetSession() override { return session_; }
  uint32_t IsHardwareCore() override { return 0; }
  uint32_t GetPlatformKind() override { return 0; }

  // Frames: common_core_frames.cpp
  bool SetMemIdPrefix(uint32_t prefix) override;
  zvxStatusCode AllocFrames(zvxFrameRequest* request, zvxFrameResponse* response, bool needsCopy) override;
  zvxStatusCode FreeFrames(zvxFrameResponse* response, bool search) override;
  zvxStatusCode LockFrame(zvxMemoryId id, zvxSurfaceData* data) override;
  zvxStatusCode UnlockFrame(zvxMemoryId id, zvxSurfaceData* data) override;
  zvxStatusCode GetFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) override;
  zvxStatusCode LockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) override;
  zvxStatusCode UnlockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) override;
  zvxStatusCode GetExternalFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) override;
  zvxMemoryId GetAllocatorMemId(zvxMemoryId id) override;

  // Opaque surfaces and lock counters: common_core_surfaces.cpp
  zvxStatusCode AllocOpaqueFrames(zvxFrameRequest* request, zvxFrameResponse* response, zvxSurface** surfaces,
                                  uint32_t count) override;
  bool IsOpaqueRequestValid(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count, bool search) override;
  bool FindOpaqueAllocation(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response, bool search) override;
  zvxSurface* GetInternalSurface(zvxSurface* opaque, bool search) override;
  zvxSurface* GetOpaqueSurface(zvxSurface* internal, bool search) override;
  zvxStatusCode IncreaseFrameRef(zvxSurfaceData* data, bool search) override;
  zvxStatusCode DecreaseFrameRef(zvxSurfaceData* data, bool search) override;
  zvxStatusCode IncreaseRefCounter(uint16_t* counter) override;
  zvxStatusCode DecreaseRefCounter(uint16_t* counter) override;
  // The opaque allocations that were made through the core callback table.
  void AddOpaqueMapping(const zvxFrameResponse& response);
  // Replaces `*response` by the recorded one with the same ids, which it forgets. Null when there is none.
  zvxFrameResponse* TakeOpaqueMapping(zvxFrameResponse* response);

  // Copies: common_core_copy.cpp
  zvxStatusCode CopyFrame(zvxSurface* destination, zvxSurface* source) override;
  zvxStatusCode CopyFrameAllFormats(zvxSurface* destination, zvxSurface* source) override;
  zvxStatusCode CopyFrameByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                   uint16_t sourceType) override;
  zvxStatusCode CopySurface(zvxSurface* destination, zvxSurface* source) override;
  zvxStatusCode CopySurfaceByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                     uint16_t sourceType) override;
  bool IsFastCopyEnabled() override;

  // Slots that only the host's own cores give a meaning.
  uint32_t ReservedSlot09() override { return 0; }
  zvxHandle* ReservedSlot26(zvxHandle* result, uint32_t) override { return ReservedSlot29(result); }
  zvxStatusCode ReservedSlot27(void*, void*, void*) override { return ZVX_E_UNSUPPORTED; }
  uint32_t ReservedSlot28() override { return 0; }
  zvxHandle* ReservedSlot29(zvxHandle* result) override { return &(*result = nullptr); }
  zvxStatusCode ReservedSlot30(void*) override { return ZVX_E_UNSUPPORTED; }
  uint32_t ReservedSlot39() override { return 0; }
  zvxStatusCode ReservedSlot43(void*, uint32_t, void*) override { return ZVX_E_FAILED; }
  zvxStatusCode ReservedSlot45(void*, void*, void*, void*, void*, void*) override { return ZVX_OK; }
  void ReservedSlot50(void*) override {}
  bool ReservedSlot52() override { return true; }

  // Three further slots, in this order.
  virtual zvxStatusCode AllocInternalFrames(zvxFrameRequest* request, zvxFrameResponse* response);
  // Forgets every frame and opaque surface, and releases the device handle.
  virtual void ClearTables();
  virtual zvxStatusCode FreeInternalFrames(zvxFrameResponse* response);

 private:
  using Lock = Kelp::AutomaticKelpMutex;

  // Null when `search` is off or there is no list to search.
  OperatorCORE* JoinedCores(bool search) const;

  template <typename Callback, typename... Arguments>
  zvxStatusCode CallBufferAllocator(zvxStatusCode onException, Callback callback, Arguments... arguments);
  // Calls the allocator behind one of the core's ids; nothing when the id is unknown.
  template <typename Callback, typename Argument>
  std::optional<zvxStatusCode> CallFrameOwner(Callback callback, zvxMemoryId id, Argument argument);
  template <typename Callback, typename Operation, typename Argument>
  zvxStatusCode CallExternalOwner(Callback callback, Operation onJoinedCore, zvxMemoryId id, Argument argument,
                                  bool search);
  zvxStatusCode AllocHostFrames(zvxFrameRequest& request, zvxFrameResponse& response);
  zvxStatusCode ChangeFrameRef(zvxSurfaceData* data, int step, bool search);

  const uint32_t workingThreadCount_;
  _zvxSession* const session_;

  Kelp::Mutex mutex_;
  HostHandles handles_;
  SysBufferList systemBuffers_;
  zvxBufferAllocatorCallbacks bufferAllocator_;
  bool bufferAllocatorSet_ = false;
  std::optional<zvxFrameAllocatorCallbacks> hostFrameAllocator_;
  FrameRegistry frames_;
  OpaqueRegistry opaque_;
  std::vector<zvxFrameResponse> opaqueMappings_;
  std::unique_ptr<FastCopy> copier_;  // made by the first allocation that needs copies
};
