// The handles that a host stores in a core. What they stand for is the host's business.
#pragma once

#include <cstdint>

#include "scheduler/src/ownership.h"
#include "zvx/status.h"
#include "zvx/types.h"

enum zvxHandleType : uint32_t {
  kHandleDevice = 1,
  kHandleSecondDevice = 2,  // can be asked for, but never set
  kHandleDeviceAlias = 3,   // the same handle as kHandleDevice
  kHandleThirdDevice = 5,   // can be asked for, but never set
  kHandleFirstHint = 1001,  // from here to kHandleLastHint, all but the options are accepted and ignored
  kHandleOptions = 1002,    // points to a word of option bits
  kHandleLastHint = 1004,
};

#if defined(_WIN32) && defined(__i386__)
#define ZVX_SYSTEM_CALL __attribute__((stdcall))
#else
#define ZVX_SYSTEM_CALL
#endif

// What a device handle points to: an object that is counted in the way of the system's own interfaces.
class zvxHostDevice {
 public:
  virtual int32_t ZVX_SYSTEM_CALL QueryInterface(const void* id, void** object) = 0;
  virtual uint32_t ZVX_SYSTEM_CALL AddRef() = 0;
  virtual uint32_t ZVX_SYSTEM_CALL Release() = 0;

 protected:
  ~zvxHostDevice() = default;
};

class HostHandles {
 public:
  zvxStatusCode Get(uint32_t type, zvxHandle* handle) const;
  // The device can be set once, and is then held by a reference.
  zvxStatusCode Set(uint32_t type, zvxHandle handle);
  void ReleaseDevice() { device_.reset(); }

 private:
  uint32_t options_ = 0;
  Reference<zvxHostDevice> device_;
};
