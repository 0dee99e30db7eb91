#include "shared/os/semaphore.h"

#include <utility>

#include "shared/os/native.h"

namespace Kelp {

Semaphore::~Semaphore() { ReleaseAndClose(); }

Status Semaphore::Init() {
  ReleaseAndClose();
  handle_ = Native::NewSemaphore(kTokens);
  return handle_ ? StatusOk : StatusFailed;
}

Status Semaphore::Wait() { return handle_ ? Native::Wait(handle_, kWaitForever) : StatusNotReady; }

Status Semaphore::Release() {
  if (!handle_) return StatusNotReady;
  return Native::ReturnToken(handle_) ? StatusOk : StatusFailed;
}

void Semaphore::ReleaseAndClose() {
  if (Release() != StatusNotReady) Native::CloseWaitable(std::exchange(handle_, nullptr));
}

}  // namespace Kelp
