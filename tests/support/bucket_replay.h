// The decoder's coded-picture buffer, replayed from the sizes of a stream's frames: the one that the settings report,
// and the largest that the level signalled allows.
#pragma once

#include <span>

#include "host/encoder.h"

// Throws Fault when a frame has not arrived whole by its time, or when a constant rate overflows the buffer. A packet
// without bytes is a dropped frame, during which the buffer fills as usual.
void ReplayBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets);

// Throws Fault when a frame has not arrived whole by its time even in the best case that the level signalled in
// `codec.level` allows: the buffer starts full and fills at the level's MaxBR, both with the NAL units' tenth.
void ReplayLevelBucket(const zvxCodecConfig& codec, std::span<const Host::Packet> packets);
