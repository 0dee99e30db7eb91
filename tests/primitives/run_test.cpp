// The one-dimensional copies and fills against byte loops.
#include <algorithm>
#include <cstring>

#include "primitives/forms.h"
#include "tests/primitives/support.h"

namespace opx::Test {
namespace {

// `count` is in elements, `offset` in bytes, so an element may start at an address that is not a
// multiple of its size.
struct Stretch {
  int32_t count;
  size_t offset;
};

// Every short length at several alignments, then lengths that reach the string moves and the streaming stores.
std::vector<Stretch> Stretches(size_t elementSize) {
  std::vector<Stretch> stretches;
  // The limit is in bytes: 16-bit elements go up to a count of 100, 16-byte elements up to 12.
  for (int32_t count = 1; count * elementSize <= 200; ++count) {
    for (const size_t offset : {0, 1, 8, 16, 30}) stretches.push_back({count, offset});
  }
  // The three extra elements keep the long runs off round sizes: 32 KiB of 16-bit elements becomes
  // 16387 elements, or 32774 bytes.
  const auto elements = [=](int32_t bytes) { return static_cast<int32_t>(bytes / elementSize + 3); };
  stretches.insert(stretches.end(), {{elements(32 * kKiB), 5}, {elements(2 * kMiB), 16}, {elements(2 * kMiB), 7}});
  return stretches;
}

template <typename Element>
void ExpectCopies(opxStatus (*copy)(const Element*, Element*, int32_t)) {
  for (const Stretch run : Stretches(sizeof(Element))) {
    const size_t length = run.count * sizeof(Element);
    // The source offset cycles through 0 to 4 with the count, which varies its alignment relative
    // to the destination.
    Buffer src(length, run.count % 5), dst(length, run.offset);
    // ASSERT_TRUE leaves this function at the first stretch that fails, but the calling test goes
    // on.
    ASSERT_TRUE(dst.GetsTheSameFrom([&] { EXPECT_EQ(copy(src.Start<Element>(), dst.Start<Element>(), run.count), 0); },
                                    [&] { std::copy_n(src.Start(), length, dst.Start()); }));
  }
}

template <typename Element, typename Fill>
void ExpectFills(Element value, Fill fill) {
  for (const Stretch run : Stretches(sizeof(value))) {
    Buffer dst(run.count * sizeof(value), run.offset);
    const auto model = [&] {
      // The model copies bytes because the destination may be misaligned for `Element`, as at
      // offset 1.
      for (int32_t i = 0; i < run.count; ++i) std::memcpy(dst.Start() + i * sizeof(value), &value, sizeof(value));
    };
    ASSERT_TRUE(dst.GetsTheSameFrom([&] { fill(value, dst.Start<Element>(), run.count); }, model));
  }
}

TEST_P(EveryClass, CopiesRuns) {
  ExpectCopies(opxsCopy_8u);
  ExpectCopies(opxsCopy_16s_forms[GetParam()]);
}

TEST_P(EveryClass, FillsRuns) {
  ExpectFills(uint8_t{0}, [](uint8_t, uint8_t* dst, int32_t count) { EXPECT_EQ(opxsZero_8u(dst, count), OPX_OK); });
  // The two bytes of this value, 0xCC and 0xED, differ, so a fill that exchanges them or starts on
  // the wrong one is noticed.
  ExpectFills(int16_t{-0x1234}, opxsSet_16s);
}

TEST_P(EveryClass, FillsOtherElementSizes) {
  // Generic lambdas let one body serve the functions of each class, whatever their exact types.
  const auto sse = [](auto setDwords, auto setQwords, auto setOwords) {
    ExpectFills(uint32_t{0x01020304}, setDwords);
    ExpectFills(uint64_t{0x0102030405060708}, setQwords);
    ExpectFills(opxOword{0x0102030405060708, 0x1112131415161718}, setOwords);
  };
  const auto avx = [](auto setBytes, auto setDwords) {
    ExpectFills(uint8_t{0xA5}, setBytes);
    ExpectFills(uint32_t{0x01020304}, setDwords);
  };
  // SetUp has already skipped classes beyond the host, so these direct calls use only instructions
  // that it has. For the generic and MOVBE classes no branch is taken, and the test passes without
  // a check.
  if (GetParam() == OPX_CLASS_SSE2) sse(opxSetDwords_sse2, opxSetQwords_sse2, opxSetOwords_sse2);
  if (GetParam() == OPX_CLASS_SSSE3) sse(opxSetDwords_ssse3, opxSetQwords_ssse3, opxSetOwords_ssse3);
  if (GetParam() == OPX_CLASS_SSE4) sse(opxSetDwords_sse4, opxSetQwords_sse4, opxSetOwords_sse4);
  if (GetParam() == OPX_CLASS_AVX) avx(opxSetBytes_avx, opxSetDwords_avx);
  if (GetParam() == OPX_CLASS_AVX2) avx(opxSetBytes_avx2, opxSetDwords_avx2);
}

TEST_P(EveryClass, RunsRejectPointersBeforeLengths) {
  uint8_t bytes[2] = {1, 2};
  int16_t word = 3;
  // The zero length is wrong too, so the expected answer fixes the order of the checks.
  EXPECT_EQ(opxsCopy_8u(nullptr, bytes, 0), OPX_E_NULL_POINTER);
  EXPECT_EQ(opxsCopy_8u(bytes, nullptr, 1), OPX_E_NULL_POINTER);
  EXPECT_EQ(opxsCopy_8u(bytes, bytes + 1, 0), OPX_E_BAD_SIZE);
  EXPECT_EQ(opxsZero_8u(nullptr, 0), OPX_E_NULL_POINTER);
  EXPECT_EQ(opxsZero_8u(bytes, -1), OPX_E_BAD_SIZE);
  EXPECT_EQ(opxsSet_16s(0, nullptr, 0), OPX_E_NULL_POINTER);
  EXPECT_EQ(opxsSet_16s(0, &word, 0), OPX_E_BAD_SIZE);
}

}  // namespace
}  // namespace opx::Test
