// Checks of the host's records that the framework shares with the codec, and the look-up of extended buffers.
#pragma once

#include <cstdint>

#include "zvx/ext_buffers.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

// The first buffer with that id, or null. The array and its entries may be null.
zvxExtBufferHeader* FindExtBuffer(zvxExtBufferHeader* const* buffers, uint32_t count, uint32_t id);
zvxExtBufferHeader* FindProtectionExtBuffer(zvxExtBufferHeader* const* buffers, uint16_t count);

// The same look-up for a buffer of known type. Its size is the caller's to check.
template <typename Buffer>
Buffer* FindExtBuffer(const zvxExtBufferList& list, uint32_t id) {
  return reinterpret_cast<Buffer*>(FindExtBuffer(list.buffers, list.count, id));
}

// A ratio of the host's, such as a frame rate or an aspect ratio, has both of its terms or neither.
constexpr bool IsWholeOrUnset(uint32_t numerator, uint32_t denominator) {
  return (numerator == 0) == (denominator == 0);
}

// Each answers ZVX_OK, ZVX_E_INVALID_CONFIG, or ZVX_E_NULL_POINTER for a null record.
zvxStatusCode CheckFrameFormat(const zvxFrameFormat& format);
zvxStatusCode CheckCropsAndRates(const zvxFrameFormat& format);
zvxStatusCode CheckFourCCForCodec(const zvxFrameFormat* format, uint32_t codecId);
zvxStatusCode CheckCodecConfig(const zvxVideoConfig* config, bool protectionAllowed);
zvxStatusCode CheckEncoderVideoConfig(const zvxVideoConfig* config, bool externalAllocator, bool protectionAllowed);

// ZVX_E_INCONSISTENT when a surface without a memory id lacks a plane of its format, or has too large a pitch.
zvxStatusCode CheckSurfaceData(const zvxSurface* surface);
