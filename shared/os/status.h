// The statuses of the system layer. They are a set of their own and never reach the host.
#pragma once

#include <cstdint>

namespace Kelp {

enum Status : int32_t {
  StatusOk = 0,
  StatusTimeout = -987,     // a wait with a time limit ran out
  StatusNullObject = -995,  // the record pointer is null
  StatusNotReady = -998,    // never created, or already destroyed
  StatusFailed = -999,      // the system call or the allocation failed
};

// As a time limit in milliseconds: none.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

}  // namespace Kelp
