#include "shared/src/session.h"

#include "shared/os/thread.h"
#include "shared/src/common_core.h"
#include "shared/src/core_callback_table.h"

namespace {

// The interface words that a session remembers: none, and the two by which a host names its kind of device.
constexpr uint32_t kNoInterface = 0;
constexpr uint32_t kFirstDeviceInterface = 0x200;
constexpr uint32_t kSecondDeviceInterface = 0x300;

// One as `ownScheduler` and one as `scheduler`.
constexpr uint32_t kOwnSchedulerReferences = 2;

}  // namespace

zvxStatusCode _zvxSession::Init(uint32_t interfaceWord, const zvxApiVersion* requestedVersion) {
  Cleanup();
  version = requestedVersion ? *requestedVersion : kApiVersion;
  if (interfaceWord == kNoInterface || interfaceWord == kFirstDeviceInterface ||
      interfaceWord == kSecondDeviceInterface) {
    implementationInterface = interfaceWord;
  }

  const uint32_t threadCount = kelp_get_cpu_count();
  core.Reset(new CommonCORE(threadCount, this), zvx_core_ptr::kOwned);
  InitCoreCallbackTable(&callbacks, this);

  if (zvxStatusCode status = RecreateScheduler()) return status;
  const zvxSchedulerInitParams params{.flags = 0, .numberOfThreads = threadCount, .core = core.Get()};
  if (zvxStatusCode status = scheduler->Initialize(&params)) return status;

  joinedCores.reset(new OperatorCORE(core.Get()));
  return ZVX_OK;
}

// In this order, because tasks use the encoder and the encoder uses the core.
void _zvxSession::Cleanup() {
  ReleaseScheduler();
  ReplaceEncoder(nullptr);
  core.Reset(nullptr, zvx_core_ptr::kOwned);
  priority = kTaskPriorityNormal;
}

void _zvxSession::ReleaseScheduler() {
  if (scheduler && !IsAttached()) scheduler->Release();
  ownScheduler.reset();
  // Cleared last: until the threads have been joined, a task may still wake others through the core.
  scheduler = nullptr;
}

zvxStatusCode _zvxSession::RecreateScheduler() {
  if (ownScheduler) return ZVX_E_INCONSISTENT;
  ownScheduler.reset(CreateSchedulerCore());
  scheduler = static_cast<ZVXIScheduler*>(ownScheduler->QueryInterface(&kSchedulerInterfaceId));
  return scheduler ? ZVX_OK : ZVX_E_FAILED;
}

bool _zvxSession::SchedulerHasExtraRefs() const {
  return ownScheduler && ownScheduler->GetRefCount() > kOwnSchedulerReferences;
}

void _zvxSession::WaitForEncoderTasks() {
  if (scheduler && encoder) scheduler->WaitForOwnerTasks(encoder.get());
}
