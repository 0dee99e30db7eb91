// The interface through which codecs and the framework allocate, lock, copy and release frames, keep the lock
// counters of surfaces, and reach their session's scheduler.
#pragma once

#include <cstdint>

#include "zvx/allocators.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"

struct _zvxSession;
struct zvxInterfaceId;

// In plug-in use the core is the host's, so the order of the virtual operations is a contract: none may be added,
// removed or moved. `search` lets a core ask the cores of joined sessions when the request is not its own.
class VideoCORE {
 public:
  // Stands where the host's compiler puts the deleting destructor: destroys the object and, with bit 0, frees it.
  virtual void Destroy(uint32_t flags) = 0;

  virtual zvxStatusCode GetHandle(uint32_t type, zvxHandle* handle) = 0;
  virtual zvxStatusCode SetHandle(uint32_t type, zvxHandle handle) = 0;
  // Each allocator can be installed once.
  virtual zvxStatusCode SetBufferAllocator(zvxBufferAllocatorCallbacks* allocator) = 0;
  virtual zvxStatusCode SetFrameAllocator(zvxFrameAllocatorCallbacks* allocator) = 0;

  virtual zvxStatusCode AllocBuffer(uint32_t size, uint16_t type, zvxMemoryId* id) = 0;
  virtual zvxStatusCode LockBuffer(zvxMemoryId id, uint8_t** bytes) = 0;
  virtual zvxStatusCode UnlockBuffer(zvxMemoryId id) = 0;
  virtual zvxStatusCode FreeBuffer(zvxMemoryId id) = 0;
  virtual uint32_t ReservedSlot09() = 0;

  // Frames that the core allocated, under the memory ids that it handed out.
  virtual zvxStatusCode GetFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) = 0;
  // Gives each opaque surface an internal one. Surfaces that have theirs already share that allocation.
  virtual zvxStatusCode AllocOpaqueFrames(zvxFrameRequest* request, zvxFrameResponse* response, zvxSurface** surfaces,
                                          uint32_t count) = 0;
  virtual zvxStatusCode AllocFrames(zvxFrameRequest* request, zvxFrameResponse* response, bool needsCopy) = 0;
  virtual zvxStatusCode LockFrame(zvxMemoryId id, zvxSurfaceData* data) = 0;
  virtual zvxStatusCode UnlockFrame(zvxMemoryId id, zvxSurfaceData* data) = 0;
  virtual zvxStatusCode FreeFrames(zvxFrameResponse* response, bool search) = 0;

  // Input frames: those of the host's allocator, under its own ids, and the internal frames of opaque surfaces.
  virtual zvxStatusCode LockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) = 0;
  virtual zvxStatusCode GetExternalFrameHandle(zvxMemoryId id, zvxHandle* handle, bool search) = 0;
  virtual zvxStatusCode UnlockExternalFrame(zvxMemoryId id, zvxSurfaceData* data, bool search) = 0;
  virtual zvxMemoryId GetAllocatorMemId(zvxMemoryId id) = 0;

  // Null when the surface has no counterpart.
  virtual zvxSurface* GetInternalSurface(zvxSurface* opaque, bool search) = 0;
  virtual zvxSurface* GetOpaqueSurface(zvxSurface* internal, bool search) = 0;

  // Change a surface's lock counter; for an internal surface, that of its opaque surface too.
  virtual zvxStatusCode IncreaseFrameRef(zvxSurfaceData* data, bool search) = 0;
  virtual zvxStatusCode DecreaseFrameRef(zvxSurfaceData* data, bool search) = 0;
  virtual zvxStatusCode IncreaseRefCounter(uint16_t* counter) = 0;
  virtual zvxStatusCode DecreaseRefCounter(uint16_t* counter) = 0;

  // Slots 26 and 29 return their value through the hidden pointer of the host's compiler, spelled out here.
  virtual zvxHandle* ReservedSlot26(zvxHandle* result, uint32_t) = 0;
  virtual zvxStatusCode ReservedSlot27(void*, void*, void*) = 0;
  virtual uint32_t ReservedSlot28() = 0;
  virtual zvxHandle* ReservedSlot29(zvxHandle* result) = 0;
  virtual zvxStatusCode ReservedSlot30(void*) = 0;

  // Non-zero for a hardware core.
  virtual uint32_t IsHardwareCore() = 0;
  virtual uint32_t GetWorkingThreadCount() = 0;
  // Makes the scheduler offer idle threads to the owner's tasks again.
  virtual zvxStatusCode WakeOwnerTasks(const void* owner) = 0;

  // Copies cover the smaller width by the smaller height, in the plane layout of the destination's FourCC.
  virtual zvxStatusCode CopyFrame(zvxSurface* destination, zvxSurface* source) = 0;
  virtual zvxStatusCode CopyFrameAllFormats(zvxSurface* destination, zvxSurface* source) = 0;
  virtual zvxStatusCode CopyFrameByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                           uint16_t sourceType) = 0;
  virtual bool IsFastCopyEnabled() = 0;

  virtual bool IsExternalFrameAllocator() = 0;
  virtual uint32_t ReservedSlot39() = 0;
  virtual bool SetMemIdPrefix(uint32_t prefix) = 0;
  virtual uint32_t GetPlatformKind() = 0;
  virtual zvxStatusCode CopySurface(zvxSurface* destination, zvxSurface* source) = 0;
  virtual zvxStatusCode ReservedSlot43(void*, uint32_t, void*) = 0;
  virtual zvxStatusCode CopySurfaceByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                             uint16_t sourceType) = 0;
  virtual zvxStatusCode ReservedSlot45(void*, void*, void*, void*, void*, void*) = 0;

  virtual bool IsOpaqueRequestValid(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count, bool search) = 0;
  // When the surfaces are allocated already, fills the response and counts one more use of that allocation.
  virtual bool FindOpaqueAllocation(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response, bool search) = 0;

  virtual void* GetCoreInterface(const zvxInterfaceId* id) = 0;
  virtual _zvxSession* GetSession() = 0;
  virtual void ReservedSlot50(void*) = 0;
  virtual uint16_t GetProcessorCount() = 0;
  virtual bool ReservedSlot52() = 0;

 protected:
  ~VideoCORE() = default;
};

// Values of the `search` and `needsCopy` arguments.
inline constexpr bool kSearchJoinedCores = true;
inline constexpr bool kThisCoreOnly = false;
inline constexpr bool kNeedsCopy = true;
