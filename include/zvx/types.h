// The small types that the host's records are made of, and the assertions that pin those records' layouts.
#pragma once

#include <cstddef>
#include <cstdint>

// Layouts are a contract with a 32-bit host. With wider pointers the same records simply grow.
#define ZVX_ASSERT_SIZE(record, bytes) static_assert(sizeof(void*) != 4 || sizeof(record) == (bytes))
#define ZVX_ASSERT_OFFSET(record, member, bytes) \
  static_assert(sizeof(void*) != 4 || offsetof(record, member) == (bytes))

// The word whose bytes in memory are the four characters.
constexpr uint32_t zvxFourCC(const char (&text)[5]) {
  return uint32_t(text[0]) | uint32_t(text[1]) << 8 | uint32_t(text[2]) << 16 | uint32_t(text[3]) << 24;
}

struct zvxApiVersion {
  uint16_t minor;
  uint16_t major;

  bool operator==(const zvxApiVersion&) const = default;
};
ZVX_ASSERT_SIZE(zvxApiVersion, 4);

inline constexpr zvxApiVersion kApiVersion{.minor = 10, .major = 1};

// Names one frame or buffer to its allocator. Null is never a valid identifier.
using zvxMemoryId = void*;

// An object of the host, or of its allocator, that the library only passes on.
using zvxHandle = void*;

// Names one submitted task. 0 is never a valid handle.
using zvxSyncHandle = uint32_t;
