// Extended buffers: optional records that a host attaches to a video configuration, each known by its id.
#pragma once

#include "zvx/frame.h"
#include "zvx/types.h"

// zvxExtBufferHeader::id
inline constexpr uint32_t kExtHevcEncOptions = zvxFourCC("R265");
inline constexpr uint32_t kExtOpaqueSurfaces = zvxFourCC("OPQS");
inline constexpr uint32_t kExtDumpFileNames = zvxFourCC("DUMP");
inline constexpr uint32_t kExtProtection = zvxFourCC("PVOP");

inline constexpr uint32_t kExtProtectionSize = 64;

// The first member of every extended buffer.
struct zvxExtBufferHeader {
  uint32_t id;
  uint32_t size;  // of the whole buffer, in bytes
};
ZVX_ASSERT_SIZE(zvxExtBufferHeader, 8);

struct zvxExtBufferList {
  zvxExtBufferHeader** buffers;
  uint16_t count;
  uint16_t reserved;
};
ZVX_ASSERT_SIZE(zvxExtBufferList, 8);
ZVX_ASSERT_OFFSET(zvxExtBufferList, count, 4);

// The input surfaces of an encoder whose frame memory the session chooses.
struct zvxExtOpaqueSurfaces {
  zvxExtBufferHeader header;
  uint8_t reserved0[8];
  zvxSurface** surfaces;
  uint8_t reserved1[20];
  uint16_t memoryType;
  uint16_t surfaceCount;
  uint8_t reserved2[28];
};
ZVX_ASSERT_SIZE(zvxExtOpaqueSurfaces, 72);
ZVX_ASSERT_OFFSET(zvxExtOpaqueSurfaces, surfaces, 16);
ZVX_ASSERT_OFFSET(zvxExtOpaqueSurfaces, memoryType, 40);
ZVX_ASSERT_OFFSET(zvxExtOpaqueSurfaces, surfaceCount, 42);

// Where the encoder writes its reconstructed frames. Names are zero-terminated UTF-16.
struct zvxExtDumpFileNames {
  zvxExtBufferHeader header;
  char16_t unusedName[262];
  char16_t reconstructionName[520];
};
ZVX_ASSERT_SIZE(zvxExtDumpFileNames, 1572);
ZVX_ASSERT_OFFSET(zvxExtDumpFileNames, reconstructionName, 532);
