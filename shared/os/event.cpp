#include "shared/os/event.h"

#include <utility>

#include "shared/os/native.h"

using namespace Kelp;

kelp_event* kelp_event_init(kelp_event* event) {
  if (event) *event = {};
  return event;
}

Status kelp_event_create(kelp_event* event, bool manualReset, bool initiallySet) {
  if (!event) return StatusNullObject;
  kelp_event_destroy(event);
  event->handle = Native::NewEvent(manualReset, initiallySet);
  return event->handle ? StatusOk : StatusFailed;
}

Status kelp_event_signal(kelp_event* event) {
  if (!event) return StatusNullObject;
  if (!event->handle) return StatusNotReady;
  return Native::SignalEvent(event->handle) ? StatusOk : StatusFailed;
}

Status kelp_event_wait(kelp_event* event) {
  if (!event) return StatusNullObject;
  return event->handle ? Native::Wait(event->handle, kWaitForever) : StatusNotReady;
}

void kelp_event_destroy(kelp_event* event) {
  if (event && event->handle) Native::CloseWaitable(std::exchange(event->handle, nullptr));
}

namespace Kelp {

Event::~Event() { SetAndClose(); }

Status Event::Init(bool manualReset, bool initiallySet) {
  if (SetAndClose() == StatusFailed) return StatusFailed;
  return kelp_event_create(&event_, manualReset, initiallySet);
}

Status Event::Set() { return kelp_event_signal(&event_); }

Status Event::Reset() {
  if (!event_.handle) return StatusNotReady;
  return Native::ClearEvent(event_.handle) ? StatusOk : StatusFailed;
}

Status Event::Wait(uint32_t milliseconds) {
  return event_.handle ? Native::Wait(event_.handle, milliseconds) : StatusNotReady;
}

Status Event::SetAndClose() {
  const Status status = Set();
  kelp_event_destroy(&event_);
  return status;
}

}  // namespace Kelp
