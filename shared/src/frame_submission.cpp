#include "shared/src/frame_submission.h"

#include <atomic>
#include <cstring>
#include <span>

#include "shared/os/trace.h"
#include "shared/src/session.h"

namespace {

constexpr uint32_t kMostTasks = 2;

// A task's trace id is the next count of the process plus the base of its place in the submission.
constexpr uint32_t kTaskIdBase[kMostTasks] = {0x40000001, 0x50000001};
std::atomic<uint32_t> taskCounter = 0;

// The inline parameters of a task that runs the legacy routine.
struct LegacyParams {
  zvxEncodeControl* control;
  zvxSurface* surface;
  zvxBitstreamBuffer* bitstream;
  zvxEncodeInternalParams internal;
};
static_assert(sizeof(LegacyParams) <= sizeof(ZVX_TASK_RECORD::inlineParams));

// What the codec object's check says of a submission.
struct CheckedFrame {
  zvxSurface* reordered = nullptr;
  zvxEncodeInternalParams internal{};
  ZVX_TASK_ENTRY entries[kMostTasks] = {};
  uint32_t entryCount = kMostTasks;
  void* flag = nullptr;
  const void* output = nullptr;  // the dependency value that the submission produces
};

bool IsAccepted(zvxStatusCode status) {
  return status == ZVX_OK || status == ZVX_W_CONFIG_CORRECTED || status == ZVX_W_ACCEPTED_WITH_REMARK ||
         status == ZVX_E_ACCEPTED_WITH_REMARK || status == ZVX_E_NEED_MORE_INPUT_SUBMITTED;
}

// The tasks of one accepted submission. Those that never reach the scheduler are completed with the scheduler's
// refusal, so that the codec object releases what its check acquired.
class FrameTasks {
 public:
  FrameTasks(_zvxSession& session, const FrameSubmission& frame, const CheckedFrame& checked) : session_(session) {
    if (!checked.entries[0].routine) {
      PlanLegacyTask(frame, checked);
    } else if (checked.entryCount == 1) {
      PlanOneTask(frame, checked);
    } else {
      PlanTwoTasks(frame, checked);
    }
  }
  FrameTasks(const FrameTasks&) = delete;
  FrameTasks& operator=(const FrameTasks&) = delete;
  ~FrameTasks() { AbortUnsubmitted(); }

  zvxStatusCode Submit(zvxSyncHandle& handle) {
    for (; submitted_ < count_; ++submitted_) {
      ZVX_TASK_RECORD& task = tasks_[submitted_];
      task.taskId = taskCounter++ + kTaskIdBase[submitted_];
      if (zvxStatusCode status = session_.scheduler->SubmitTask(&task, &handle)) return refusal_ = status;
    }
    return ZVX_OK;
  }

 private:
  ZVX_TASK_RECORD& Add(const FrameSubmission& frame, const ZVX_TASK_ENTRY& entry, uint32_t policy, const void* input,
                       const void* output) {
    ZVX_TASK_RECORD& task = tasks_[count_++];
    task.owner = session_.encoder.get();
    task.entry = entry;
    task.src[0] = input;
    task.dst[0] = output;
    task.priority = session_.priority;
    task.threadingPolicy = policy;
    task.parentId = frame.traceId;
    return task;
  }

  void PlanLegacyTask(const FrameSubmission& frame, const CheckedFrame& checked) {
    ZVX_TASK_ENTRY entry{};
    entry.routineState = session_.encoder.get();
    entry.routine = ZVXVideoENCODELegacyRoutine;
    entry.requiredThreads = 1;
    ZVX_TASK_RECORD& task = Add(frame, entry, session_.encoder->GetThreadingMode(), checked.reordered, checked.output);
    const LegacyParams params{frame.control, checked.reordered, frame.bitstream, checked.internal};
    task.inlineFlag = 1;
    std::memcpy(task.inlineParams, &params, sizeof params);
  }

  void PlanOneTask(const FrameSubmission& frame, const CheckedFrame& checked) {
    const uint32_t policy = session_.encoder->GetThreadingMode();
    Add(frame, checked.entries[0], policy, checked.reordered, checked.output).src[1] = checked.flag;
  }

  // The first task's parameter is the dependency that makes the second wait for it.
  void PlanTwoTasks(const FrameSubmission& frame, const CheckedFrame& checked) {
    constexpr uint32_t kPolicy = ZVX_TASK_SERIAL | ZVX_TASK_DEDICATED;
    const void* link = checked.entries[0].routineParam;
    Add(frame, checked.entries[0], kPolicy, checked.reordered, link).src[1] = checked.flag;
    Add(frame, checked.entries[1], kPolicy | ZVX_TASK_FORWARD_ERROR, link, checked.output);
  }

  void AbortUnsubmitted() noexcept {
    for (const ZVX_TASK_RECORD& task : std::span(tasks_, count_).subspan(submitted_)) {
      if (!task.entry.completionRoutine) continue;
      try {
        // A completion routine may reset state that the object's earlier tasks are still using.
        session_.WaitForEncoderTasks();
        task.entry.completionRoutine(task.entry.routineState, task.entry.routineParam, refusal_);
      } catch (...) {
        // Ignored, as the scheduler ignores it; the caller learns of the refusal.
      }
    }
  }

  _zvxSession& session_;
  ZVX_TASK_RECORD tasks_[kMostTasks] = {};
  uint32_t count_ = 0;
  uint32_t submitted_ = 0;
  // What the completion routines of the tasks that were not submitted are told. ZVX_E_ABORTED would say that a
  // scheduler gave them up, which the host could not see.
  zvxStatusCode refusal_ = ZVX_E_FAILED;
};

}  // namespace

zvxStatusCode SubmitFrameTasks(_zvxSession& session, const FrameSubmission& frame, zvxSyncHandle& handle) {
  CheckedFrame checked;
  const zvxStatusCode status =
      session.encoder->CheckFrameTasksEx(frame.control, frame.surface, frame.bitstream, &checked.reordered,
                                         &checked.internal, checked.entries, &checked.entryCount, &checked.flag);
  const bool onlyTakenIn = status == ZVX_E_NEED_MORE_INPUT_SUBMITTED;
  // Without a handle the host has the record back at once, so it is no output of the task.
  checked.output = onlyTakenIn ? nullptr : frame.bitstream;
  zvxSyncHandle lastTask = 0;
  if (IsAccepted(status)) {
    if (zvxStatusCode refusal = FrameTasks(session, frame, checked).Submit(lastTask)) return refusal;
  }
  handle = onlyTakenIn ? 0 : lastTask;
  return onlyTakenIn ? ZVX_E_NEED_MORE_INPUT : status;
}

zvxStatusCode ZVXVideoENCODELegacyRoutine(void* state, void* param, uint32_t threadNumber, uint32_t /*callNumber*/) {
  ZVX_TRACE_SCOPE(kTraceLevelDetail, "EncodeFrame");
  if (!state || !param || threadNumber != 0) return ZVX_E_NULL_POINTER;
  auto& params = *static_cast<LegacyParams*>(param);
  return static_cast<VideoENCODE*>(state)->EncodeFrame(params.control, &params.internal, params.surface,
                                                       params.bitstream);
}
