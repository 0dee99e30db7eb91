// Frames as the host describes and hands them over: formats, surfaces, and requests for frame memory.
#pragma once

#include "zvx/types.h"

// zvxFrameFormat::fourCC
inline constexpr uint32_t kFourCCNv12 = zvxFourCC("NV12");
inline constexpr uint32_t kFourCCYv12 = zvxFourCC("YV12");
inline constexpr uint32_t kFourCCYuy2 = zvxFourCC("YUY2");
inline constexpr uint32_t kFourCCRgb3 = zvxFourCC("RGB3");
inline constexpr uint32_t kFourCCRgb4 = zvxFourCC("RGB4");
inline constexpr uint32_t kFourCCRg10 = zvxFourCC("RG10");
inline constexpr uint32_t kFourCCP010 = zvxFourCC("P010");
inline constexpr uint32_t kFourCCImc3 = zvxFourCC("IMC3");
inline constexpr uint32_t kFourCCP8 = 41;          // one plane of bytes
inline constexpr uint32_t kFourCCFourPlane = 100;  // four plane pointers, four bytes to a pixel

// zvxFrameFormat::pictureStructure
inline constexpr uint16_t kPictureStructureUnknown = 0;
inline constexpr uint16_t kPictureStructureProgressive = 1;
inline constexpr uint16_t kPictureStructureTopFieldFirst = 2;
inline constexpr uint16_t kPictureStructureBottomFieldFirst = 4;

// zvxFrameFormat::chromaFormat
inline constexpr uint16_t kChromaFormatMonochrome = 0;
inline constexpr uint16_t kChromaFormat420 = 1;
inline constexpr uint16_t kChromaFormat422 = 2;
inline constexpr uint16_t kChromaFormat444 = 3;

// A frame's width and height are multiples of this; the crop says which part of it is picture.
inline constexpr uint16_t kFrameSizeAlignment = 16;

struct zvxFrameFormat {
  uint8_t reserved0[32];
  uint32_t fourCC;
  uint16_t width;
  uint16_t height;
  uint16_t cropX;
  uint16_t cropY;
  uint16_t cropWidth;
  uint16_t cropHeight;
  uint32_t frameRateNumerator;
  uint32_t frameRateDenominator;
  uint16_t reserved1;
  uint16_t aspectRatioWidth;
  uint16_t aspectRatioHeight;
  uint16_t pictureStructure;
  uint16_t chromaFormat;
  uint16_t reserved2;
};
ZVX_ASSERT_SIZE(zvxFrameFormat, 68);
ZVX_ASSERT_OFFSET(zvxFrameFormat, fourCC, 32);
ZVX_ASSERT_OFFSET(zvxFrameFormat, width, 36);
ZVX_ASSERT_OFFSET(zvxFrameFormat, cropX, 40);
ZVX_ASSERT_OFFSET(zvxFrameFormat, frameRateNumerator, 48);
ZVX_ASSERT_OFFSET(zvxFrameFormat, aspectRatioWidth, 58);
ZVX_ASSERT_OFFSET(zvxFrameFormat, pictureStructure, 62);
ZVX_ASSERT_OFFSET(zvxFrameFormat, chromaFormat, 64);

// Time stamps count ticks of this clock, in hertz.
inline constexpr uint32_t kTimeStampRate = 90000;

// A surface is either mapped (its plane pointers are set) or named by a memory id that an allocator can lock.
struct zvxSurfaceData {
  uint8_t reserved[30];
  uint16_t pitchHigh;
  uint64_t timeStamp;
  uint32_t frameTag;   // the host's own word, which travels with the time stamp
  uint16_t lockCount;  // changed atomically; the host may reuse the surface when it reads 0
  uint16_t pitchLow;
  uint8_t* y;   // R of the RGB formats
  uint8_t* uv;  // interleaved chroma, or U; G of the RGB formats
  uint8_t* v;   // B of the RGB formats
  uint8_t* a;
  zvxMemoryId memoryId;
  uint16_t hostFlags[2];  // the host's own, handed on from an opaque surface to its internal one

  uint32_t Pitch() const { return uint32_t{pitchHigh} << 16 | pitchLow; }
  void SetPitch(uint32_t pitch) {
    pitchHigh = static_cast<uint16_t>(pitch >> 16);
    pitchLow = static_cast<uint16_t>(pitch);
  }
};
ZVX_ASSERT_SIZE(zvxSurfaceData, 72);
ZVX_ASSERT_OFFSET(zvxSurfaceData, pitchHigh, 30);
ZVX_ASSERT_OFFSET(zvxSurfaceData, timeStamp, 32);
ZVX_ASSERT_OFFSET(zvxSurfaceData, lockCount, 44);
ZVX_ASSERT_OFFSET(zvxSurfaceData, pitchLow, 46);
ZVX_ASSERT_OFFSET(zvxSurfaceData, y, 48);
ZVX_ASSERT_OFFSET(zvxSurfaceData, memoryId, 64);
ZVX_ASSERT_OFFSET(zvxSurfaceData, hostFlags, 68);

struct zvxSurface {
  uint8_t reserved0[16];
  zvxFrameFormat format;
  uint8_t reserved1[4];
  zvxSurfaceData data;
};
ZVX_ASSERT_SIZE(zvxSurface, 160);
ZVX_ASSERT_OFFSET(zvxSurface, format, 16);
ZVX_ASSERT_OFFSET(zvxSurface, data, 88);

// Bits of a memory type: who allocates the frames, where they lie, and whom they serve.
inline constexpr uint16_t kMemoryInternal = 0x1;
inline constexpr uint16_t kMemoryExternal = 0x2;  // served by the host's frame allocator
inline constexpr uint16_t kMemoryOpaque = 0x4;    // the session chooses the memory
inline constexpr uint16_t kMemoryVideo = 0x10;
inline constexpr uint16_t kMemoryVideoProcessing = 0x20;  // a second kind of video memory
inline constexpr uint16_t kMemorySystem = 0x40;
inline constexpr uint16_t kMemoryForEncoder = 0x100;
inline constexpr uint16_t kMemoryForSecondUser = 0x200;  // further kinds of component in a host's session
inline constexpr uint16_t kMemoryForThirdUser = 0x400;
inline constexpr uint16_t kMemoryForFourthUser = 0x800;

struct zvxFrameRequest {
  uint8_t reserved0[16];
  zvxFrameFormat format;
  uint16_t type;            // memory-type bits
  uint16_t minimumCount;    // the fewest frames that satisfy the request
  uint16_t suggestedCount;  // the frames to allocate
  uint16_t reserved1;
};
ZVX_ASSERT_SIZE(zvxFrameRequest, 92);
ZVX_ASSERT_OFFSET(zvxFrameRequest, format, 16);
ZVX_ASSERT_OFFSET(zvxFrameRequest, type, 84);
ZVX_ASSERT_OFFSET(zvxFrameRequest, suggestedCount, 88);

struct zvxFrameResponse {
  uint8_t reserved0[16];
  zvxMemoryId* memoryIds;  // owned by whoever answered the request, until the frames are freed
  uint16_t frameCount;
  uint16_t reserved1;
};
ZVX_ASSERT_SIZE(zvxFrameResponse, 24);
ZVX_ASSERT_OFFSET(zvxFrameResponse, memoryIds, 16);
ZVX_ASSERT_OFFSET(zvxFrameResponse, frameCount, 20);
