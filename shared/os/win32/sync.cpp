// Critical sections, events and semaphores of the Windows kernel.
#include <windows.h>

#include "shared/os/native.h"

namespace Kelp::Native {
namespace {

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CriticalSection));
static_assert(kWaitForever == INFINITE);

CRITICAL_SECTION* SectionOf(CriticalSection& section) { return reinterpret_cast<CRITICAL_SECTION*>(&section); }

}  // namespace

void InitSection(CriticalSection& section) { InitializeCriticalSection(SectionOf(section)); }
void DeleteSection(CriticalSection& section) { DeleteCriticalSection(SectionOf(section)); }
bool TryEnterSection(CriticalSection& section) { return TryEnterCriticalSection(SectionOf(section)); }
void EnterSection(CriticalSection& section) { EnterCriticalSection(SectionOf(section)); }
void LeaveSection(CriticalSection& section) { LeaveCriticalSection(SectionOf(section)); }

void* NewEvent(bool manualReset, bool initiallySet) {
  return CreateEventW(nullptr, manualReset, initiallySet, nullptr);
}
void* NewSemaphore(uint32_t tokens) { return CreateSemaphoreW(nullptr, tokens, tokens, nullptr); }
bool SignalEvent(void* event) { return SetEvent(event); }
bool ClearEvent(void* event) { return ResetEvent(event); }
bool ReturnToken(void* semaphore) { return ReleaseSemaphore(semaphore, 1, nullptr); }
void CloseWaitable(void* waitable) { CloseHandle(waitable); }

Status Wait(void* waitable, uint32_t milliseconds) {
  switch (WaitForSingleObject(waitable, milliseconds)) {
    case WAIT_OBJECT_0: return StatusOk;
    case WAIT_TIMEOUT: return StatusTimeout;
    default: return StatusFailed;
  }
}

}  // namespace Kelp::Native
