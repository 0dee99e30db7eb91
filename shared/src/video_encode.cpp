/*
 * Supplies defaults so that a codec object need only implement CheckFrame to be checked through
 * the widest call. Control passes down one virtual call at a time, so an override at any level
 * takes over from there, and the status comes back unchanged.
 */
#include "shared/src/video_encode.h"

#include "scheduler/src/task_record.h"

uint32_t VideoENCODE::GetThreadingMode() { return ZVX_TASK_SERIAL; }

zvxStatusCode VideoENCODE::CheckFrameTasksEx(zvxEncodeControl* control, zvxSurface* surface,
                                             zvxBitstreamBuffer* bitstream, zvxSurface** reordered,
                                             zvxEncodeInternalParams* internal, ZVX_TASK_ENTRY* entries,
                                             uint32_t* entryCount, void** flag) {
  *flag = nullptr;
  return CheckFrameTasks(control, surface, bitstream, reordered, internal, entries, entryCount);
}

zvxStatusCode VideoENCODE::CheckFrameTasks(zvxEncodeControl* control, zvxSurface* surface,
                                           zvxBitstreamBuffer* bitstream, zvxSurface** reordered,
                                           zvxEncodeInternalParams* internal, ZVX_TASK_ENTRY* entries,
                                           uint32_t* entryCount) {
  *entryCount = 1;
  // The count is already 1 here, even if the check then refuses the submission.
  return CheckFrameTask(control, surface, bitstream, reordered, internal, entries);
}

// Leaves the entry as the caller zeroed it, which is what sends the task to EncodeFrame.
zvxStatusCode VideoENCODE::CheckFrameTask(zvxEncodeControl* control, zvxSurface* surface, zvxBitstreamBuffer* bitstream,
                                          zvxSurface** reordered, zvxEncodeInternalParams* internal, ZVX_TASK_ENTRY*) {
  return CheckFrame(control, surface, bitstream, reordered, internal);
}
