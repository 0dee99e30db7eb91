// The echo codec writes each input frame, unchanged and without row padding, as its output. It uses the core and the
// scheduler as an encoder does, and holds back one frame fewer than the GOP reference distance.
#pragma once

#include <cstdint>

// The task of a frame with this time stamp fails with ZVX_E_BUFFER_TOO_SMALL.
inline constexpr uint64_t kEchoFailingTimeStamp = 0xBAD;
// A codec initialised with this target rate fails its Close with ZVX_E_LOCK_FAILED.
inline constexpr uint16_t kEchoUnclosableKbps = 0xBAD;
