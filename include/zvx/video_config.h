// The settings with which a host queries, initialises and resets an encoder. A field left 0 is unset.
#pragma once

#include "zvx/ext_buffers.h"
#include "zvx/frame.h"
#include "zvx/types.h"

// zvxCodecConfig::codecId. The framework knows them all; this library codes HEVC.
inline constexpr uint32_t kCodecHevc = zvxFourCC("HEVC");
inline constexpr uint32_t kCodecAvc = zvxFourCC("AVC ");
inline constexpr uint32_t kCodecVc1 = zvxFourCC("VC1 ");
inline constexpr uint32_t kCodecVp8 = zvxFourCC("VP8 ");
inline constexpr uint32_t kCodecVp9 = zvxFourCC("VP9 ");
inline constexpr uint32_t kCodecMpeg2 = zvxFourCC("MPG2");
inline constexpr uint32_t kCodecJpeg = zvxFourCC("JPEG");

// zvxCodecConfig::profile and level
inline constexpr uint16_t kProfileMain = 1;
inline constexpr uint16_t kLevelHighTier = 0x100;

// Bits of zvxCodecConfig::gopFlags
inline constexpr uint16_t kGopClosed = 0x1;
inline constexpr uint16_t kGopFixedPattern = 0x2;

// zvxCodecConfig::rateControlMethod
inline constexpr uint16_t kRateControlCbr = 1;
inline constexpr uint16_t kRateControlVbr = 2;
inline constexpr uint16_t kRateControlConstantQp = 3;

// Bits of zvxVideoConfig::ioPattern. The output bits mean nothing to an encoder.
inline constexpr uint16_t kIoVideoMemoryInput = 0x1;
inline constexpr uint16_t kIoSystemMemoryInput = 0x2;
inline constexpr uint16_t kIoOpaqueInput = 0x4;
inline constexpr uint16_t kIoVideoMemoryOutput = 0x10;
inline constexpr uint16_t kIoSystemMemoryOutput = 0x20;

struct zvxCodecConfig {
  uint8_t reserved[30];
  uint16_t rateMultiplier;  // scales the KB and kbps fields; 0 counts as 1
  zvxFrameFormat format;
  uint32_t codecId;
  uint16_t profile;
  uint16_t level;  // 10 x the level number, with kLevelHighTier
  uint16_t threadCount;
  uint16_t targetUsage;  // 1 searches the most, 7 the least
  uint16_t gopSize;
  uint16_t gopRefDistance;
  uint16_t gopFlags;
  uint16_t idrInterval;
  uint16_t rateControlMethod;
  // Under kRateControlConstantQp three of the rate fields hold the QPs.
  union {
    uint16_t initialDelayKB;
    uint16_t qpI;
  };
  uint16_t bufferSizeKB;
  union {
    uint16_t targetKbps;
    uint16_t qpP;
  };
  union {
    uint16_t maxKbps;
    uint16_t qpB;
  };
  uint16_t sliceCount;
  uint16_t refFrameCount;
  uint16_t encodedOrder;
};
ZVX_ASSERT_SIZE(zvxCodecConfig, 136);

struct zvxVideoConfig {
  uint8_t reserved0[14];
  uint16_t asyncDepth;  // the submissions that the host may keep in flight
  zvxCodecConfig codec;
  uint8_t reserved1[32];
  uint16_t protection;
  uint16_t ioPattern;
  zvxExtBufferList ext;
};
ZVX_ASSERT_SIZE(zvxVideoConfig, 196);
ZVX_ASSERT_OFFSET(zvxVideoConfig, asyncDepth, 14);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.rateMultiplier, 46);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.format, 48);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.codecId, 116);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.targetUsage, 126);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.rateControlMethod, 136);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.targetKbps, 142);
ZVX_ASSERT_OFFSET(zvxVideoConfig, codec.encodedOrder, 150);
ZVX_ASSERT_OFFSET(zvxVideoConfig, protection, 184);
ZVX_ASSERT_OFFSET(zvxVideoConfig, ioPattern, 186);
ZVX_ASSERT_OFFSET(zvxVideoConfig, ext, 188);
