// Vector registers as carriers of bytes, and the small pieces that the memory kernels share.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kCacheLine = 64;

struct Xmm {
  static constexpr size_t kSize = 16;

  static __m128i Load(const uint8_t* src) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)); }
  static __m128i Repeat(__m128i pattern) { return pattern; }
  static void Store(uint8_t* dst, __m128i bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), bytes); }
  // Needs an aligned address, and a fence before another thread may read it.
  static void Stream(uint8_t* dst, __m128i bytes) { _mm_stream_si128(reinterpret_cast<__m128i*>(dst), bytes); }
};

#ifdef __AVX__
struct Ymm {
  static constexpr size_t kSize = 32;

  static __m256i Load(const uint8_t* src) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)); }
  static __m256i Repeat(__m128i pattern) { return _mm256_set_m128i(pattern, pattern); }
  static void Store(uint8_t* dst, __m256i bytes) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), bytes); }
  static void Stream(uint8_t* dst, __m256i bytes) { _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), bytes); }
};

using WidestVector = Ymm;
#else
using WidestVector = Xmm;
#endif

enum class Stores { kOrdinary, kStreaming };

template <typename Vector, Stores kStores, typename Register>
void Put(uint8_t* dst, Register bytes) {
  if constexpr (kStores == Stores::kStreaming) {
    Vector::Stream(dst, bytes);
  } else {
    Vector::Store(dst, bytes);
  }
}

// The first `kBytes` of a register; a load clears the others.
template <size_t kBytes>
__m128i LoadLow(const uint8_t* src) {
  if constexpr (kBytes == Xmm::kSize) {
    return Xmm::Load(src);
  } else if constexpr (kBytes == sizeof(int64_t)) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
  } else {
    int32_t word = 0;
    std::memcpy(&word, src, kBytes);
    return _mm_cvtsi32_si128(word);
  }
}

template <size_t kBytes>
void StoreLow(uint8_t* dst, __m128i bytes) {
  std::memcpy(dst, &bytes, kBytes);
}

inline size_t BytesToBoundary(const void* address, size_t alignment) {
  return -reinterpret_cast<uintptr_t>(address) & (alignment - 1);
}

inline bool IsAligned(const void* address, size_t alignment) { return BytesToBoundary(address, alignment) == 0; }

template <typename T>
T Lesser(T a, T b) {
  return a < b ? a : b;
}

// Brings a stretch into the cache ahead of a streaming pass, so that reads and writes do not take turns on the bus.
inline void Touch(const volatile uint8_t* src, size_t length) {
  for (size_t i = 0; i < length; i += kCacheLine) static_cast<void>(uint8_t{src[i]});
}

}  // namespace
