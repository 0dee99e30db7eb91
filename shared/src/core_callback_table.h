// A session's own core callback table, which makes its core reachable through plain C functions.
#pragma once

#include "zvx/core_callbacks.h"

struct _zvxSession;

// The frame-allocator entries are bound to the core that the session has now, so attaching binds them again; the
// others look it up on every call.
void InitCoreCallbackTable(zvxCoreCallbackTable* table, _zvxSession* session);
