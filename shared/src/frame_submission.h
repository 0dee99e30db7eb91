// Turns one frame submission into scheduler tasks, in the shape that the codec object's check asks for.
#pragma once

#include <cstdint>

#include "zvx/encode.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"

struct _zvxSession;

struct FrameSubmission {
  zvxEncodeControl* control;
  zvxSurface* surface;
  zvxBitstreamBuffer* bitstream;
  uint32_t traceId;
};

// The session has a codec object and a scheduler. `handle` becomes that of the last task, or 0 when the host has
// nothing to wait for; it is left alone when the scheduler refuses a task.
zvxStatusCode SubmitFrameTasks(_zvxSession& session, const FrameSubmission& frame, zvxSyncHandle& handle);

// The task routine for a codec object whose check supplies none: calls its EncodeFrame.
zvxStatusCode ZVXVideoENCODELegacyRoutine(void* state, void* param, uint32_t threadNumber, uint32_t callNumber);
