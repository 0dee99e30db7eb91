// The scheduler as its users see it: the library's own, or the host's once a session is attached.
#pragma once

#include <cstdint>

#include "scheduler/src/task_record.h"
#include "scheduler/src/unknown.h"
#include "zvx/status.h"
#include "zvx/types.h"

class VideoCORE;

struct zvxSchedulerInitParams {
  uint32_t flags;  // stored only
  uint32_t numberOfThreads;
  VideoCORE* core;  // stored only
};
ZVX_ASSERT_SIZE(zvxSchedulerInitParams, 12);

inline constexpr zvxInterfaceId kSchedulerInterfaceId = {
    {0x5c, 0x1e, 0x83, 0xa7, 0x42, 0xd9, 0x4b, 0x60, 0x9f, 0x27, 0xe1, 0x3a, 0x74, 0x08, 0xb6, 0xcd}};

// The order of the virtual operations is a contract with the host. A scheduler without threads answers
// ZVX_E_NOT_INITIALIZED to all but Initialize. Initialize and the last Release must not overlap any other call.
class ZVXIScheduler : public ZVXIUnknown {
 public:
  // Stops the threads and aborts the tasks of an earlier Initialize, then starts the workers.
  virtual zvxStatusCode Initialize(const zvxSchedulerInitParams* params) = 0;

  // Copies the record. Blocks while 1024 tasks are outstanding. Any answer but ZVX_OK, the warning
  // ZVX_W_SCHEDULER_FULL included, means that the task was refused and neither of its routines will be called.
  virtual zvxStatusCode SubmitTask(const ZVX_TASK_RECORD* record, zvxSyncHandle* handle) = 0;

  // Waits for the task and its completion routine: ZVX_OK, the task's failure (until the task is freed, and then
  // ZVX_E_BAD_HANDLE), or ZVX_W_STILL_RUNNING when the time is up. A limit of all ones is none. A failure freed before
  // any wait answered it is answered once, within the next 131,072 submissions. A handle whose job number was never
  // drawn, or was drawn for another task object within the last 131,072 submissions, answers ZVX_E_BAD_HANDLE; one
  // whose job number has come round again names the new task.
  virtual zvxStatusCode WaitSyncPoint(zvxSyncHandle handle, uint32_t milliseconds) = 0;

  // Waits for the task that names `dependency` as an output, if there is one.
  virtual zvxStatusCode WaitForDependency(const void* dependency) = 0;

  // Once none of the owner's tasks is in progress, frees those that failed: their outputs abort no further task, and
  // their objects take new ones. A failure that no wait has answered yet is answered once all the same.
  virtual zvxStatusCode WaitForOwnerTasks(const void* owner) = 0;

  // Lets threads into the owner's tasks again after their routines answered ZVX_ROUTINE_IDLE.
  virtual zvxStatusCode WakeOwnerTasks(const void* owner) = 0;

  virtual zvxStatusCode GetInitState() = 0;
  virtual zvxStatusCode GetInitParams(zvxSchedulerInitParams* params) = 0;

  // Takes ended tasks out of the queues. The outputs of those whose failure a wait has answered abort no further task.
  // Those whose outputs an earlier call freed so, and whose failure no wait has answered since, are freed.
  virtual zvxStatusCode RecycleTasks() = 0;

  // Accepts the hints 0 to 2, and ignores them.
  virtual zvxStatusCode SetPerformanceHint(uint32_t hint) = 0;

 protected:
  ~ZVXIScheduler() = default;
};

// A new scheduler with one reference and no threads. Throws std::bad_alloc.
ZVXIScheduler* CreateSchedulerCore();
