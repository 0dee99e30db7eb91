// The session's encode entry points, through which the plug-in drives the codec object and waits for its tasks. Each
// answers ZVX_E_BAD_HANDLE for a null session, and turns any exception into a status.
#pragma once

#include "zvx/encode.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"
#include "zvx/video_config.h"

struct _zvxSession;

// `in` may be null. It is the codec id of `out` that chooses the codec.
zvxStatusCode ZVXVideoENCODE_Query(_zvxSession* session, zvxVideoConfig* in, zvxVideoConfig* out);
zvxStatusCode ZVXVideoENCODE_QueryIOSurf(_zvxSession* session, zvxVideoConfig* config, zvxFrameRequest* request);

// Init creates the codec object and Close deletes it. Reset and Close first wait for its tasks, and free those that
// failed.
zvxStatusCode ZVXVideoENCODE_Init(_zvxSession* session, zvxVideoConfig* config);
zvxStatusCode ZVXVideoENCODE_Reset(_zvxSession* session, zvxVideoConfig* config);
zvxStatusCode ZVXVideoENCODE_Close(_zvxSession* session);
zvxStatusCode ZVXVideoENCODE_GetVideoParams(_zvxSession* session, zvxVideoConfig* config);

// `control` may be null, and a null surface drains the codec. After ZVX_E_NEED_MORE_INPUT there is no handle to wait
// for, although a task may still be running that takes the surface in.
zvxStatusCode ZVXVideoENCODE_EncodeFrameAsync(_zvxSession* session, zvxEncodeControl* control, zvxSurface* surface,
                                              zvxBitstreamBuffer* bitstream, zvxSyncHandle* handle);

// Waits without a time limit, and answers the task's final status.
zvxStatusCode ZVXVideoCORE_SyncOperation(_zvxSession* session, zvxSyncHandle handle);

// For a host that is done with a task. The failed tasks that the host has had back, and has not waited for since, are
// freed: their objects take new tasks, and their handles answer ZVX_E_BAD_HANDLE.
zvxStatusCode ZVXVideoCORE_RecycleTasks(_zvxSession* session);
