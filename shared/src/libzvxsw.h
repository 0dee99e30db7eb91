// Opening and closing a session, and attaching it to a host's. None of these throws.
//
// A session opens complete: its own core, scheduler threads and core list. Attaching trades all three for the host's,
// after which no thread of this library is alive. Detaching gives it a scheduler without threads, ready to be closed.
#pragma once

#include <cstdint>

#include "zvx/status.h"
#include "zvx/types.h"

struct _zvxSession;

// `version` may be null for the library's own. `*session` is a handle only after ZVX_OK or ZVX_W_SOFTWARE_FALLBACK.
zvxStatusCode ZVXInit(uint32_t implementation, const zvxApiVersion* version, _zvxSession** session);

// On failure the session stays; ZVX_E_INCONSISTENT means that others still use its scheduler.
zvxStatusCode ZVXClose(_zvxSession* session);

// The host's session outlives the attachment. A failure changes nothing.
zvxStatusCode AttachToHostSession(_zvxSession* host, _zvxSession* session);

// Waits for the encoder's tasks. The host's core and core list stay in use until the session is closed.
zvxStatusCode DetachFromHostSession(_zvxSession* session);

// For a session that the host has joined to another: it keeps its core, but shares that one's scheduler and core list.
zvxStatusCode DetachJoinedSession(_zvxSession* session);
