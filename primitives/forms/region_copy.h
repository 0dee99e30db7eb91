// The forms of the region copies. They use 16-byte vectors at every level.
#pragma once

#include "primitives/forms/runs.h"
#include "primitives/streaming.h"

namespace {

struct Region {
  const uint8_t* src;
  ptrdiff_t srcStep;
  uint8_t* dst;
  ptrdiff_t dstStep;
  size_t rowBytes;
  int32_t rows;
};

template <typename CopyRow>
void ForEachRow(Region region, CopyRow copyRow) {
  for (int32_t y = 0; y < region.rows; ++y) {
    copyRow(region.src + y * region.srcStep, region.dst + y * region.dstStep, region.rowBytes);
  }
}

template <size_t kRowBytes>
void CopyFixedRows(Region region) {
  ForEachRow(region, [](const uint8_t* src, uint8_t* dst, size_t) { std::memcpy(dst, src, kRowBytes); });
}

// The encoder's blocks are so narrow that the tests of a general row would cost more than its moves.
inline void CopyRows(Region region) {
  switch (kGeneric ? 0 : region.rowBytes) {
    case 4: return CopyFixedRows<4>(region);
    case 8: return CopyFixedRows<8>(region);
    case 16: return CopyFixedRows<16>(region);
    case 32: return CopyFixedRows<32>(region);
    case 64: return CopyFixedRows<64>(region);
    default: return ForEachRow(region, CopyRun<Xmm>);
  }
}

template <auto kStreamRow>
void StreamRows(Region region) {
  ForEachRow(region, kStreamRow);
  _mm_sfence();
}

inline void OPX_FORM(opxCopyBlock_8u)(Region region) {
  const bool large = uint64_t{region.rowBytes} * region.rows > opx::kNeverStreamedBytes;
  if (!kGeneric && large && opx::StreamsRegion(kClass, region.rowBytes, region.rows)) {
    StreamRows<kClass >= OPX_CLASS_SSE4 ? StreamRunInStretches : CopyRun<Xmm, Stores::kStreaming>>(region);
  } else {
    CopyRows(region);
  }
}

inline void OPX_FORM(opxCopyManagedBlock_8u)(Region region, uint32_t flags) {
  if (!kGeneric && (flags & OPX_COPY_STREAM_STORES)) {
    StreamRows<CopyRun<Xmm, Stores::kStreaming>>(region);
  } else {
    CopyRows(region);
  }
}

#ifdef __SSE4_1__
// Streaming loads read write-combining memory, such as a video surface, a whole line at a time.
template <Stores kStores>
void CopyLinesWithStreamingLoads(const uint8_t* src, uint8_t* dst, size_t length) {
  constexpr size_t kVectors = kCacheLine / Xmm::kSize;
  for (size_t line = 0; line < length; line += kCacheLine) {
    auto* from = reinterpret_cast<__m128i*>(const_cast<uint8_t*>(src + line));
    __m128i vectors[kVectors];
    for (size_t i = 0; i < kVectors; ++i) vectors[i] = _mm_stream_load_si128(from + i);
    for (size_t i = 0; i < kVectors; ++i) Put<Xmm, kStores>(dst + line + i * Xmm::kSize, vectors[i]);
  }
}

inline void OPX_FORM(opxCopyManagedBlockNtLoad_8u)(Region region, uint32_t flags) {
  ForEachRow(region, [flags](const uint8_t* src, uint8_t* dst, size_t length) {
    const size_t head = Lesser(BytesToBoundary(src, kCacheLine), length);
    const size_t lines = (length - head) / kCacheLine * kCacheLine;
    CopyRun<Xmm>(src, dst, head);
    if ((flags & OPX_COPY_STREAM_STORES) && IsAligned(dst + head, Xmm::kSize)) {
      CopyLinesWithStreamingLoads<Stores::kStreaming>(src + head, dst + head, lines);
    } else {
      CopyLinesWithStreamingLoads<Stores::kOrdinary>(src + head, dst + head, lines);
    }
    CopyRun<Xmm>(src + head + lines, dst + head + lines, length - head - lines);
  });
  _mm_mfence();
}
#endif

// Tests the arguments and hands `kernel` the region in bytes, as one row when neither side has gaps.
template <typename Sample, typename Kernel>
opxStatus CopyRegion(const Sample* src, int32_t srcStep, Sample* dst, int32_t dstStep, opxSize size, Kernel kernel) {
  if (!src || !dst) return OPX_E_NULL_POINTER;
  if (size.width <= 0 || size.height <= 0) return OPX_E_BAD_SIZE;
  if (src == dst && srcStep == dstStep) return OPX_OK;
  const size_t rowBytes = size.width * sizeof(Sample);
  const bool contiguous = srcStep == dstStep && srcStep > 0 && static_cast<size_t>(srcStep) == rowBytes;
  kernel(Region{reinterpret_cast<const uint8_t*>(src), srcStep, reinterpret_cast<uint8_t*>(dst), dstStep,
                contiguous ? rowBytes * size.height : rowBytes, contiguous ? 1 : size.height});
  return OPX_OK;
}

}  // namespace

[[gnu::flatten]] opxStatus OPX_FORM(opxiCopy_8u_C1R)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                                     opxSize size) {
  return CopyRegion(src, srcStep, dst, dstStep, size, OPX_FORM(opxCopyBlock_8u));
}

[[gnu::flatten]] opxStatus OPX_FORM(opxiCopy_16s_C1R)(const int16_t* src, int32_t srcStep, int16_t* dst,
                                                      int32_t dstStep, opxSize size) {
  return CopyRegion(src, srcStep, dst, dstStep, size, OPX_FORM(opxCopyBlock_8u));
}

opxStatus OPX_FORM(opxiCopyManaged)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, opxSize size,
                                    uint32_t flags) {
  return CopyRegion(src, srcStep, dst, dstStep, size, [flags](Region region) {
#ifdef __SSE4_1__
    if (flags & OPX_COPY_STREAM_LOADS) return OPX_FORM(opxCopyManagedBlockNtLoad_8u)(region, flags);
#endif
    OPX_FORM(opxCopyManagedBlock_8u)(region, flags);
  });
}
