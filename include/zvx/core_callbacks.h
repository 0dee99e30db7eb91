// The table of C functions through which a session offers its core to a plug-in.
#pragma once

#include "zvx/allocators.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/types.h"

inline constexpr uint32_t kImplementationSoftware = 1;

// The fields after the reserved bytes take 4 bytes each, 52 + 3 * 4 = 64.
struct zvxCoreInfo {
  uint8_t reserved[52];
  uint32_t implementation;
  zvxApiVersion version;
  uint32_t workingThreadCount;
};
ZVX_ASSERT_SIZE(zvxCoreInfo, 64);
ZVX_ASSERT_OFFSET(zvxCoreInfo, implementation, 52);

// Member order and reserved bytes are a binary contract between host and plug-in. The asserted
// offsets count 4-byte pointers: context and reserved0 end at 12, the frame allocator at 52 and
// the buffer allocator at 88. Ten function pointers then reach 128, and reserved1 fills the table
// to 144.
struct zvxCoreCallbackTable {
  void* context;  // the session's handle, and the first argument of the entries below
  uint8_t reserved0[8];
  // Both allocator records carry a context of their own, which their callbacks take instead of the
  // table's.
  zvxFrameAllocatorCallbacks frameAllocator;
  zvxBufferAllocatorCallbacks bufferAllocator;
  zvxStatusCode (*GetCoreInfo)(void* context, zvxCoreInfo* info);
  zvxStatusCode (*GetHandle)(void* context, uint32_t type, zvxHandle* handle);
  zvxStatusCode (*IncreaseFrameRef)(void* context, zvxSurfaceData* data);
  zvxStatusCode (*DecreaseFrameRef)(void* context, zvxSurfaceData* data);
  zvxStatusCode (*CopySurface)(void* context, zvxSurface* destination, zvxSurface* source);
  // Holds its slot even if nobody calls it: without it, MapOpaqueSurfaces would move from offset
  // 112 to 108.
  zvxStatusCode (*ReservedOp)(void* context, void*, uint32_t, void*);
  zvxStatusCode (*MapOpaqueSurfaces)(void* context, uint32_t count, uint32_t type, zvxSurface** surfaces);
  zvxStatusCode (*UnmapOpaqueSurfaces)(void* context, uint32_t count, uint32_t type, zvxSurface** surfaces);
  zvxStatusCode (*GetInternalSurface)(void* context, zvxSurface* opaque, zvxSurface** internal);
  zvxStatusCode (*GetOpaqueSurface)(void* context, zvxSurface* internal, zvxSurface** opaque);
  uint8_t reserved1[16];
};
ZVX_ASSERT_SIZE(zvxCoreCallbackTable, 144);
ZVX_ASSERT_OFFSET(zvxCoreCallbackTable, frameAllocator, 12);
ZVX_ASSERT_OFFSET(zvxCoreCallbackTable, bufferAllocator, 52);
ZVX_ASSERT_OFFSET(zvxCoreCallbackTable, GetCoreInfo, 88);
ZVX_ASSERT_OFFSET(zvxCoreCallbackTable, MapOpaqueSurfaces, 112);
ZVX_ASSERT_OFFSET(zvxCoreCallbackTable, GetOpaqueSurface, 124);
