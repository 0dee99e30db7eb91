// The records of one frame submission beside its surface, and the encoder's running totals.
#pragma once

#include "zvx/types.h"

// Bits of a frame type
inline constexpr uint16_t kFrameTypeI = 0x1;
inline constexpr uint16_t kFrameTypeP = 0x2;
inline constexpr uint16_t kFrameTypeB = 0x4;
inline constexpr uint16_t kFrameTypeReference = 0x40;
inline constexpr uint16_t kFrameTypeIdr = 0x80;

struct zvxEncodeControl {
  uint8_t reserved0[32];
  uint16_t frameType;
  uint8_t reserved1[14];
};
ZVX_ASSERT_SIZE(zvxEncodeControl, 48);
ZVX_ASSERT_OFFSET(zvxEncodeControl, frameType, 32);

// The host's output buffer. The encoder appends at data + dataOffset + dataLength.
struct zvxBitstreamBuffer {
  uint8_t reserved0[24];
  int64_t decodeTimeStamp;
  uint64_t timeStamp;
  uint8_t* data;
  uint32_t dataOffset;
  uint32_t dataLength;
  uint32_t capacity;
  uint16_t reserved1;
  uint16_t frameType;
  uint8_t reserved2[4];
};
ZVX_ASSERT_SIZE(zvxBitstreamBuffer, 64);
ZVX_ASSERT_OFFSET(zvxBitstreamBuffer, decodeTimeStamp, 24);
ZVX_ASSERT_OFFSET(zvxBitstreamBuffer, data, 40);
ZVX_ASSERT_OFFSET(zvxBitstreamBuffer, capacity, 52);
ZVX_ASSERT_OFFSET(zvxBitstreamBuffer, frameType, 58);

struct zvxEncodeStats {
  uint8_t reserved0[64];
  uint32_t framesOutput;
  uint32_t reserved1;
  uint64_t bitsWritten;
  uint32_t framesBuffered;
  uint32_t reserved2;
};
ZVX_ASSERT_SIZE(zvxEncodeStats, 88);
ZVX_ASSERT_OFFSET(zvxEncodeStats, framesOutput, 64);
ZVX_ASSERT_OFFSET(zvxEncodeStats, bitsWritten, 72);
ZVX_ASSERT_OFFSET(zvxEncodeStats, framesBuffered, 80);
