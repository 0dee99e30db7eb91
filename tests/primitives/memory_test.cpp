#include "primitives/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "primitives/aligned_buffer.h"

namespace {

TEST(Memory, BlocksAreAlignedAndWhole) {
  for (int32_t length = 1; length < 200; ++length) {
    void* block = opxMalloc(length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::memset(block, 0xFF, length);
    opxFree(block);
  }
  EXPECT_EQ(opxMalloc(0), nullptr);
  EXPECT_EQ(opxMalloc(-1), nullptr);
  opxFree(nullptr);
}

TEST(Memory, AlignPtrRoundsUp) {
  alignas(64) char line[65];
  EXPECT_EQ(opxAlignPtr(line + 1, 4), line + 4);
  EXPECT_EQ(opxAlignPtr(line + 4, 4), line + 4);
  EXPECT_EQ(opxAlignPtr(line + 1, 64), line + 64);
}

// Large blocks come from another source than small ones.
TEST(Memory, AlignedBufferOfAnySizeIsAlignedWholeAndZeroedAlsoWhenReused) {
  constexpr ptrdiff_t kMiB = 1 << 20;
  for (const ptrdiff_t size : {ptrdiff_t{1}, kMiB / 2 - 1, kMiB / 2, 2 * kMiB, 2 * kMiB + 1}) {
    for (int use = 0; use < 2; ++use) {
      AlignedBuffer<uint8_t> buffer(size);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 64, 0u);
      EXPECT_EQ(std::ranges::count(buffer, 0), size);
      std::ranges::fill(buffer, 0xFF);
    }
  }
}

TEST(Memory, AlignedBufferIsZeroedMovesAndThrowsForImpossibleSizes) {
  AlignedBuffer<int32_t> buffer(100);
  EXPECT_EQ(std::ranges::count(buffer, 0), 100);
  const int32_t* elements = buffer.data();
  AlignedBuffer<int32_t> other(1);
  other = std::move(buffer);
  EXPECT_EQ(other.data(), elements);
  EXPECT_TRUE(buffer.empty());
  // Its byte count would wrap to 4 in 32 bits.
  EXPECT_THROW(AlignedBuffer<int32_t>(0x40000001), std::bad_alloc);
}

}  // namespace
