#include "shared/src/libzvxsw.h"

#include <memory>
#include <new>

#include "shared/os/library.h"
#include "shared/os/trace.h"
#include "shared/src/core_callback_table.h"
#include "shared/src/session_object.h"

namespace {

// An implementation word holds a kind in its low byte, and above it the interface by which a device is reached.
constexpr uint32_t kKindMask = 0xFF;
constexpr uint32_t kImplementationAutomatic = 0;
constexpr uint32_t kImplementationAny = 3;
constexpr uint32_t kAnyInterface = 0x100;
constexpr uint32_t kDeviceFreeInterfaceBit = 0x8000;

bool IsServedInSoftware(uint32_t kind, uint32_t interfaceWord) {
  return (kind == kImplementationAutomatic || kind == kImplementationSoftware || kind == kImplementationAny) &&
         (interfaceWord == 0 || interfaceWord == kAnyInterface || (interfaceWord & kDeviceFreeInterfaceBit));
}

bool IsSupported(zvxApiVersion version) {
  return version.major == kApiVersion.major && version.minor <= kApiVersion.minor;
}

// After an exception, what counts is whether the session can still run tasks.
zvxStatusCode StatusAfterException(const _zvxSession& session) {
  return session.scheduler ? ZVX_OK : ZVX_E_NOT_INITIALIZED;
}

}  // namespace

zvxStatusCode ZVXInit(uint32_t implementation, const zvxApiVersion* version, _zvxSession** session) try {
  TraceInit();
  ZVX_TRACE_INSTANT(kTraceLevelApi, "ThreadName=VSTL app");
  ZVX_TRACE_SCOPE(kTraceLevelApi, "ZVXInit");
  ZVX_TRACE_VALUE(kTraceLevelApi, "^ModuleHandle^libzvx=", "%p", Kelp::ThisModule());

  const uint32_t interfaceWord = implementation & ~kKindMask;
  if (!IsServedInSoftware(implementation & kKindMask, interfaceWord)) return ZVX_E_UNSUPPORTED;
  if (!session) return ZVX_E_NULL_POINTER;
  *session = nullptr;
  if (version && !IsSupported(*version)) return ZVX_E_UNSUPPORTED;

  auto object = std::make_unique<_zvxSession_1_10>();
  object->SetDeviceIndex(0);
  const zvxStatusCode status = object->Init(interfaceWord, version);
  if (status == ZVX_OK || status == ZVX_W_SOFTWARE_FALLBACK) *session = object.release();
  return status;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
} catch (...) {
  return ZVX_E_FAILED;
}

zvxStatusCode ZVXClose(_zvxSession* session) try {
  ZVX_TRACE_SCOPE(kTraceLevelApi, "ZVXClose");
  if (!session) return ZVX_E_BAD_HANDLE;
  // A session without any scheduler has been detached, and found no memory for a new one.
  if (session->scheduler && !session->ownScheduler) {
    const auto detach = session->IsAttached() ? DetachFromHostSession : DetachJoinedSession;
    if (zvxStatusCode status = detach(session)) return status;
  }
  if (session->SchedulerHasExtraRefs()) return ZVX_E_INCONSISTENT;
  delete static_cast<_zvxSession_1_10*>(session);
  return ZVX_OK;
} catch (...) {
  return ZVX_E_FAILED;
}

zvxStatusCode AttachToHostSession(_zvxSession* host, _zvxSession* session) try {
  if (!host || !session) return ZVX_E_BAD_HANDLE;
  if (!session->scheduler || !host->scheduler || !host->core.Get() || !host->joinedCores) return ZVX_E_NOT_INITIALIZED;

  session->ReleaseScheduler();
  session->scheduler = host->scheduler;
  session->core.Reset(host->core.Get(), zvx_core_ptr::kBorrowed);
  // The table's frame-allocator entries were bound to the core just deleted.
  InitCoreCallbackTable(&session->callbacks, session);
  session->joinedCores = AddReference(host->joinedCores.get());
  return ZVX_OK;
} catch (...) {
  return StatusAfterException(*session);
}

zvxStatusCode DetachFromHostSession(_zvxSession* session) try {
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  if (session->ownScheduler) return ZVX_E_INCONSISTENT;

  session->WaitForEncoderTasks();
  session->ReleaseScheduler();
  return session->RecreateScheduler();
} catch (...) {
  return StatusAfterException(*session);
}

zvxStatusCode DetachJoinedSession(_zvxSession* session) try {
  if (!session) return ZVX_E_BAD_HANDLE;
  if (!session->scheduler) return ZVX_E_NOT_INITIALIZED;
  if (session->ownScheduler || session->IsAttached()) return ZVX_E_INCONSISTENT;

  session->WaitForEncoderTasks();
  session->joinedCores->RemoveCore(session->core.Get());
  session->joinedCores.reset(new OperatorCORE(session->core.Get()));
  session->ReleaseScheduler();
  return session->RecreateScheduler();
} catch (...) {
  return StatusAfterException(*session);
}
