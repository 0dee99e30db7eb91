// Events: a handle record with plain functions, and a class that owns one. A manual-reset event stays set and releases
// every waiter; any other releases one waiter and resets itself.
#pragma once

#include <cstdint>

#include "shared/os/status.h"

struct kelp_event {
  void* handle = nullptr;
};

// Clears the record without closing anything, and returns it.
kelp_event* kelp_event_init(kelp_event* event);
// Replaces an event that the record already holds.
Kelp::Status kelp_event_create(kelp_event* event, bool manualReset, bool initiallySet);
Kelp::Status kelp_event_signal(kelp_event* event);
Kelp::Status kelp_event_wait(kelp_event* event);
void kelp_event_destroy(kelp_event* event);

namespace Kelp {

// Empty until Init. Destruction and a second Init set the old event first, which lets a waiter go.
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  virtual ~Event();

  Status Init(bool manualReset, bool initiallySet);
  Status Set();
  Status Reset();
  Status Wait(uint32_t milliseconds = kWaitForever);

 private:
  Status SetAndClose();

  kelp_event event_;
};

}  // namespace Kelp
