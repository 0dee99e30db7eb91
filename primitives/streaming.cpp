/*
 * Chooses between ordinary stores and stores around the cache by weighing a write's size against
 * limits for its processor class. Copies and most regions share one test against half the cache,
 * while fills and zeroing weigh all of it. The cache sizes come from CurrentProcessor(), and
 * nothing is kept between calls.
 */
#include "primitives/streaming.h"

#include <algorithm>

#include "primitives/processor.h"

namespace opx {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kMinStreamedRow = 64;
constexpr int32_t kMaxTiledWidth = 1024;
constexpr uint64_t kUnknown = UINT64_MAX;
constexpr uintptr_t kAlignedStores = 16;

// The largest value stands for an unknown size, so that even half of it exceeds any real block.
uint64_t OrUnknown(int32_t cacheBytes) { return cacheBytes > 0 ? cacheBytes : kUnknown; }
uint64_t DescribedCache() { return OrUnknown(CurrentProcessor().describedCache); }
uint64_t LargestCache() { return OrUnknown(CurrentProcessor().largestCache.bytes); }

// A copy's source and destination compete for the cache, hence the halves.
bool CopyExceedsCache(opxCpuClass cpuClass, uint64_t bytes) {
  if (cpuClass >= OPX_CLASS_SSE4) return bytes >= kMiB && bytes >= DescribedCache() / 2;
  if (bytes <= kNeverStreamedBytes) return false;
  return cpuClass == OPX_CLASS_SSE2 ? bytes >= DescribedCache() / 2 : bytes > DescribedCache() / 2;
}

}  // namespace

bool StreamsCopy(opxCpuClass cpuClass, size_t bytes) {
  return cpuClass < OPX_CLASS_AVX && CopyExceedsCache(cpuClass, bytes);
}

bool StreamsRegion(opxCpuClass cpuClass, uint64_t rowBytes, int32_t rows) {
  const uint64_t bytes = rowBytes * rows;
  if (cpuClass == OPX_CLASS_SSE2) return bytes > kMiB;
  return bytes > INT32_MAX || (rowBytes >= kMinStreamedRow && CopyExceedsCache(cpuClass, bytes));
}

// The negated address modulo 16 is the distance to the next boundary, 7 bytes for an address that
// ends in hex 9. The minimum keeps a shorter block from wrapping below zero.
bool StreamsZero(opxCpuClass cpuClass, const void* dst, size_t bytes) {
  if (cpuClass >= OPX_CLASS_AVX) return StreamsFill(cpuClass, bytes);
  const size_t left = bytes - std::min<size_t>(bytes, -reinterpret_cast<uintptr_t>(dst) % kAlignedStores);
  return left > kMiB / 2 && left >= DescribedCache();
}

bool StreamsFill(opxCpuClass cpuClass, size_t bytes) {
  if (cpuClass >= OPX_CLASS_AVX) return bytes > 2 * kMiB && bytes > LargestCache();
  return bytes > kMiB && bytes > DescribedCache();
}

// Source and destination count together: 2048 x 1024 bytes weigh 4 MiB.
bool StreamsTransposition(opxCpuClass cpuClass, opxSize size) {
  return cpuClass >= OPX_CLASS_SSSE3 && size.width > kMaxTiledWidth &&
         int64_t{2} * size.width * size.height > CurrentProcessor().largestCache.bytes;
}

}  // namespace opx
