// The decoder's coded-picture buffer, replayed from the sizes of a stream's frames.
#pragma once

#include <span>

#include "host/encoder.h"

// Throws Fault when a frame has not arrived whole by its time, or when a constant rate overflows the buffer. A packet
// without bytes is a dropped frame, during which the buffer fills as usual.
void ReplayBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets);
