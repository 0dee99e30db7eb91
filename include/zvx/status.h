// The outcome of every operation, inside the library and towards the host: 0 is success, a positive value a warning
// (the work was done, with a remark) and a negative value an error. Statuses are returned, never thrown.
#pragma once

#include <cstdint>

enum zvxStatusCode : int32_t {
  ZVX_OK = 0,

  ZVX_W_STILL_RUNNING = 1,      // a wait ended before its task did; the task goes on
  ZVX_W_SCHEDULER_FULL = 2,     // the scheduler had no free entry; the task was not submitted
  ZVX_W_SOFTWARE_FALLBACK = 4,  // served in software although the core is a hardware core
  ZVX_W_CONFIG_CORRECTED = 5,   // the configuration was accepted with corrected fields

  ZVX_E_FAILED = -1,  // a failure without a code of its own
  ZVX_E_NULL_POINTER = -2,
  ZVX_E_UNSUPPORTED = -3,
  ZVX_E_OUT_OF_MEMORY = -4,
  ZVX_E_BUFFER_TOO_SMALL = -5,  // the bitstream buffer has too little free space
  ZVX_E_BAD_HANDLE = -6,
  ZVX_E_LOCK_FAILED = -7,
  ZVX_E_NOT_INITIALIZED = -8,
  ZVX_E_NOT_FOUND = -9,
  ZVX_E_NEED_MORE_INPUT = -10,      // no output yet; also the answer to a drain call when nothing is left
  ZVX_E_ABORTED = -12,              // a task that this one depends on failed
  ZVX_E_INCOMPATIBLE_CONFIG = -14,  // the configuration cannot be applied to the running state
  ZVX_E_INVALID_CONFIG = -15,
  ZVX_E_INCONSISTENT = -16,  // the request contradicts the current state

  // The codec object took the frame into its reordering buffer, and a task must still be submitted for it. The host
  // sees ZVX_E_NEED_MORE_INPUT instead.
  ZVX_E_NEED_MORE_INPUT_SUBMITTED = -10000,

  // Answers with which codec objects of other kinds accept a submission. Nothing in this library produces them.
  ZVX_W_ACCEPTED_WITH_REMARK = 7,
  ZVX_E_ACCEPTED_WITH_REMARK = -18,
};
