// Copies of runs and regions. Source and destination must not overlap, except that a copy onto itself (the same pointer
// and step) succeeds and changes nothing. Streaming stores are fenced before a call returns.
#pragma once

#include <cstdint>

#include "primitives/types.h"

opxStatus opxsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t length);

// These two choose streaming stores by themselves, from the sizes of the region and of the cache.
opxStatus opxiCopy_8u_C1R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size);
opxStatus opxiCopy_16s_C1R(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, opxSize size);

enum opxCopyFlag : uint32_t {
  OPX_COPY_STREAM_STORES = 1,
  OPX_COPY_STREAM_LOADS = 2,  // ignored by processors without SSE4.1
};

// Leaves that choice to the caller: `flags` combines `opxCopyFlag`s, and its other bits are ignored.
opxStatus opxiCopyManaged(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size,
                          uint32_t flags);
