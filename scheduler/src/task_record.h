// The description of a task as it is handed to a scheduler. The layouts are a contract with the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvx/status.h"
#include "zvx/types.h"

// What a routine answers, beside a negative status that fails its task. Any other positive value means "continue".
inline constexpr zvxStatusCode ZVX_ROUTINE_COMPLETE = zvxStatusCode{0};  // the task is finished
inline constexpr zvxStatusCode ZVX_ROUTINE_CONTINUE = zvxStatusCode{8};  // the call did work and the task goes on
inline constexpr zvxStatusCode ZVX_ROUTINE_IDLE = zvxStatusCode{9};      // the call found nothing to do

// Threading-policy bits. A job is the set of tasks with the same routine and routine state; they share one policy.
// A serial task waits for the completion routine of the one before it, but does not share that one's failure.
inline constexpr uint32_t ZVX_TASK_SERIAL = 1;          // a job's tasks run in turn; src[3] and dst[3] must be null
inline constexpr uint32_t ZVX_TASK_OWN_SLOTS = 2;       // thread slots are counted per task, not per job
inline constexpr uint32_t ZVX_TASK_DEDICATED = 4;       // runs on worker 0 only
inline constexpr uint32_t ZVX_TASK_FORWARD_ERROR = 16;  // takes a failed input's status in place of ZVX_E_ABORTED

enum zvxTaskPriority : uint32_t { kTaskPriorityLow = 0, kTaskPriorityNormal = 1, kTaskPriorityHigh = 2 };

inline constexpr size_t kTaskPriorities = 3;
inline constexpr size_t kTaskDependencies = 4;

// Called again and again, by several threads at once, until it answers "complete" or fails. `threadNumber` is the
// caller's slot within the task, below requiredThreads; `callNumber` counts the task's calls from 0.
using zvxTaskRoutine = zvxStatusCode (*)(void* state, void* param, uint32_t threadNumber, uint32_t callNumber);

// Called exactly once for every accepted task, when no thread is inside its routine any more. `status` is
// ZVX_E_ABORTED when the task was given up. A negative answer fails a task that had succeeded.
using zvxCompletionRoutine = zvxStatusCode (*)(void* state, void* param, zvxStatusCode status);

struct ZVX_TASK_ENTRY {
  void* routineState;
  void* routineParam;
  zvxTaskRoutine routine;
  zvxCompletionRoutine completionRoutine;  // may be null
  void* reserved[2];
  uint32_t requiredThreads;  // how many may run the task at once; 0 for as many as the scheduler has
  const char* routineName;   // trace label; may be null
};
ZVX_ASSERT_SIZE(ZVX_TASK_ENTRY, 32);
ZVX_ASSERT_OFFSET(ZVX_TASK_ENTRY, routine, 8);
ZVX_ASSERT_OFFSET(ZVX_TASK_ENTRY, requiredThreads, 24);

struct ZVX_TASK_RECORD {
  void* owner;  // groups tasks for WaitForOwnerTasks and WakeOwnerTasks
  ZVX_TASK_ENTRY entry;
  uint8_t inlineFlag;  // non-zero: the routine's parameter is the scheduler's copy of inlineParams
  uint8_t reserved[3];
  alignas(void*) std::byte inlineParams[18 * sizeof(void*)];
  // Opaque values, null for none. A task waits for the earlier tasks that name one of its inputs as an output.
  const void* src[kTaskDependencies];
  const void* dst[kTaskDependencies];
  uint32_t priority;  // a zvxTaskPriority
  uint32_t threadingPolicy;
  uint32_t taskId;    // for tracing
  uint32_t parentId;  // for tracing: the call that made the task
};
ZVX_ASSERT_SIZE(ZVX_TASK_RECORD, 160);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, inlineFlag, 36);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, inlineParams, 40);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, src, 112);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, dst, 128);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, priority, 144);
ZVX_ASSERT_OFFSET(ZVX_TASK_RECORD, parentId, 156);
