// The interface through which the encode entry points drive a codec object.
#pragma once

#include <cstdint>

#include "zvx/encode.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

struct ZVX_TASK_ENTRY;

// Scratch space that a codec object may fill when it checks a submission, and gets back when it codes the frame.
struct zvxEncodeInternalParams {
  uint8_t bytes[60];
};

class VideoENCODE {
 public:
  virtual ~VideoENCODE() = default;

  // Init, Reset and Close are never called while a task of this object is outstanding.
  virtual zvxStatusCode Init(zvxVideoConfig* config) = 0;
  virtual zvxStatusCode Reset(zvxVideoConfig* config) = 0;
  virtual zvxStatusCode Close() = 0;

  // The threading policy of this object's tasks: serial, unless overridden.
  virtual uint32_t GetThreadingMode();
  virtual zvxStatusCode GetVideoParams(zvxVideoConfig* config) = 0;
  virtual zvxStatusCode GetFrameParams(void* params) = 0;
  virtual zvxStatusCode GetEncodeStats(zvxEncodeStats* stats) = 0;

  // Checks one submission on the host's thread, and names in `reordered` the surface that the codec will take.
  virtual zvxStatusCode CheckFrame(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                   zvxSurface** reordered, zvxEncodeInternalParams* internal) = 0;

  // The same check, which also describes the work in one or two of the zeroed `entries`. Each of the three falls back
  // on the next, and the last on CheckFrame; an entry left without a routine has its task call EncodeFrame.
  //
  // Once a check has accepted a submission, the completion routine of each entry with a routine runs exactly once, and
  // is the place to release what the check acquired. When the scheduler refuses the task, it runs with the refusal (the
  // status that the host is answered, a warning such as ZVX_W_SCHEDULER_FULL included) on the submitting thread, after
  // the object's earlier tasks have ended; ZVX_E_ABORTED always means that a scheduler gave up a task it had accepted.
  virtual zvxStatusCode CheckFrameTasksEx(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                          zvxSurface** reordered, zvxEncodeInternalParams* internal,
                                          ZVX_TASK_ENTRY* entries, uint32_t* entryCount, void** flag);
  virtual zvxStatusCode CheckFrameTasks(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                        zvxSurface** reordered, zvxEncodeInternalParams* internal,
                                        ZVX_TASK_ENTRY* entries, uint32_t* entryCount);
  virtual zvxStatusCode CheckFrameTask(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                       zvxSurface** reordered, zvxEncodeInternalParams* internal,
                                       ZVX_TASK_ENTRY* entry);

  // Runs on a scheduler thread.
  virtual zvxStatusCode EncodeFrame(zvxEncodeControl* control, zvxEncodeInternalParams* internal, zvxSurface* surface,
                                    zvxBitstreamBuffer* bitstream) = 0;
  virtual zvxStatusCode CancelFrame(zvxEncodeControl* control, zvxEncodeInternalParams* internal, zvxSurface* surface,
                                    zvxBitstreamBuffer* bitstream) = 0;
};
