// The region copies, the transposition and the border expansion against sample loops.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "primitives/copy.h"
#include "primitives/expand_plane.h"
#include "primitives/transpose.h"
#include "tests/primitives/support.h"

namespace opx::Test {
namespace {

// Rows with `gap` bytes between them; a negative gap runs bottom-up.
struct Image {
  // With a negative gap the rows lie in reverse, so `origin` points at the last row in memory. A
  // 10 x 3 image with gap -1 has step -11 and a buffer of 2 * 11 + 10 = 32 bytes; `origin` is byte
  // 22, and row 2 starts at byte 0. The last row has no gap after it, so the image ends exactly
  // where the buffer does.
  Image(opxSize size, int32_t gap, size_t offset)
      : step(gap < 0 ? gap - size.width : gap + size.width),
        buffer((size.height - 1) * std::abs(step) + size.width, offset),
        origin(buffer.Start() - std::min(step, 0) * (size.height - 1)) {}

  uint8_t& At(int x, int y) const { return origin[y * step + x]; }

  // Initialisation follows this order: the buffer's size needs `step`, and `origin` needs both.
  int32_t step;
  Buffer buffer;
  uint8_t* origin;
};

void ForEachSample(opxSize size, const std::function<void(int, int)>& visit) {
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) visit(x, y);
  }
}

// Widths are multiples of `sampleSize` bytes.
void ExpectCopiesRegions(int sampleSize, opxSize large,
                         const std::function<opxStatus(const Image&, const Image&, opxSize)>& copy) {
  // Source and destination offsets depend on the width in different ways, so the relative
  // alignment changes from one width to the next.
  const auto check = [&](opxSize size, int32_t srcGap, int32_t dstGap) {
    Image src(size, srcGap, size.width % 7), dst(size, dstGap, size.width % 3 * 7);
    const auto model = [&] {
      for (int y = 0; y < size.height; ++y) std::copy_n(&src.At(0, y), size.width, &dst.At(0, y));
    };
    // The comparison covers the whole destination buffer, so a copy that writes into the gaps
    // between rows fails too.
    EXPECT_TRUE(dst.buffer.GetsTheSameFrom([&] { EXPECT_EQ(copy(src, dst, size), OPX_OK); }, model))
        << size.width << " x " << size.height << ", gaps " << srcGap << " and " << dstGap;
    // Copying an image onto itself is allowed and must change nothing, hence the empty model.
    EXPECT_TRUE(dst.buffer.GetsTheSameFrom([&] { EXPECT_EQ(copy(dst, dst, size), OPX_OK); }, [] {}));
  };
  for (int32_t width = sampleSize; width <= 210; width += sampleSize) {
    // Gaps of 0 and 0 make both images contiguous; -1 and 16 pair a bottom-up source with a
    // top-down destination.
    for (const auto& [srcGap, dstGap] : {std::pair{0, 0}, {0, 5}, {3, 3}, {-1, 16}}) check({width, 3}, srcGap, dstGap);
  }
  check(large, 0, 0);
  check(large, 1, -3);
}

TEST_P(EveryClass, CopiesRegions) {
  constexpr opxSize kStreamed{1030, 1020};
  ExpectCopiesRegions(1, kStreamed, [](const Image& src, const Image& dst, opxSize size) {
    return opxiCopy_8u_C1R(src.origin, src.step, dst.origin, dst.step, size);
  });
  ExpectCopiesRegions(2, kStreamed, [](const Image& src, const Image& dst, opxSize size) {
    // The 16-bit form counts its width in samples but its steps in bytes, so 1030 bytes become 515
    // samples.
    return opxiCopy_16s_C1R(reinterpret_cast<int16_t*>(src.origin), src.step, reinterpret_cast<int16_t*>(dst.origin),
                            dst.step, {size.width / 2, size.height});
  });
}

TEST_P(EveryClass, ManagedCopyGivesTheSameBytesWithAnyFlags) {
  for (const uint32_t flags : {0x80, 1, 2, 3}) {
    ExpectCopiesRegions(1, {1030, 20}, [flags](const Image& src, const Image& dst, opxSize size) {
      return opxiCopyManaged(src.origin, src.step, dst.origin, dst.step, size, flags);
    });
  }
}

void ExpectTransposes(opxSize size, int32_t gap, size_t offset) {
  // The destination has width and height exchanged, so the two steps differ unless the image is
  // square.
  Image src(size, gap, offset), dst({size.height, size.width}, gap, offset);
  EXPECT_TRUE(dst.buffer.GetsTheSameFrom(
      [&] { EXPECT_EQ(opxiTranspose_8u_C1R(src.origin, src.step, dst.origin, dst.step, size), OPX_OK); },
      [&] { ForEachSample(size, [&](int x, int y) { dst.At(y, x) = src.At(x, y); }); }))
      << size.width << " x " << size.height;
}

TEST_P(EveryClass, Transposes) {
  for (const int32_t width : {1, 4, 7, 8, 16, 21, 32, 100}) {
    for (const int32_t height : {1, 4, 8, 10, 16, 32, 131}) ExpectTransposes({width, height}, height % 3 - 1, 3);
  }
  // Streamed in whole and partial sections; then too badly aligned for that.
  ExpectTransposes({1088, 576}, 64, 0);
  // The steps above, 1152 and 640, are multiples of 64 and keep each row at the start of a cache
  // line. Here they are 1096 and 264, multiples of 8 but not of 16.
  ExpectTransposes({1088, 256}, 8, 0);
}

TEST_P(EveryClass, TransposesSquaresInPlace) {
  for (const int32_t side : {1, 4, 8, 32, 43, 100}) {
    const opxSize size{side, side};
    Image image(size, 3, 1);
    const auto exchange = [&](int x, int y) {
      // ForEachSample visits both (x, y) and (y, x). Swapping only when x < y exchanges each pair
      // once; a second swap would undo the first.
      if (x < y) std::swap(image.At(x, y), image.At(y, x));
    };
    EXPECT_TRUE(image.buffer.GetsTheSameFrom(
        [&] { EXPECT_EQ(opxiTranspose_8u_C1R(image.origin, image.step, image.origin, image.step, size), OPX_OK); },
        [&] { ForEachSample(size, exchange); }))
        << side;
  }
}

void ExpectExpands(opxSize picture, int32_t border, opxPlaneLayout layout) {
  const opxSize padded{picture.width + 2 * border, picture.height + 2 * border};
  Image image(padded, 3, border % 4);
  // A field owns every other row of the picture. With border 2 and height 4 the picture is rows 2
  // to 5: the top field runs from 2 to 4, the bottom field from 3 to 5.
  const int firstRow = border + (layout == OPX_LAYOUT_BOTTOM_FIELD);
  const int lastRow = border + picture.height - 1 - (layout == OPX_LAYOUT_TOP_FIELD);
  const auto takeNearest = [&](int x, int y) {
    // Rows of the other field must keep their bytes, in the border as well as in the picture. The
    // remainder is -1 for odd distances above `firstRow`, so the test is against 0, not 1.
    if (layout != OPX_LAYOUT_FRAME && (y - firstRow) % 2 != 0) return;
    // A sample of the picture clamps to itself, so the sources stay intact while the model works
    // in place, and the order of visits doesn't matter.
    image.At(x, y) = image.At(std::clamp(x, border, border + picture.width - 1), std::clamp(y, firstRow, lastRow));
  };
  const auto expand = [&] {
    // The primitive takes the address of the picture's first sample, not the border's, and writes
    // before it.
    EXPECT_EQ(
        opxiExpandPlane_8u_C1IR(&image.At(border, border), picture.width, picture.height, image.step, border, layout),
        OPX_OK);
  };
  EXPECT_TRUE(image.buffer.GetsTheSameFrom(expand, [&] { ForEachSample(padded, takeNearest); }))
      << picture.width << " x " << picture.height << ", border " << border << ", layout " << layout;
}

TEST_P(EveryClass, ExpandsFramesAndFields) {
  for (const opxPlaneLayout layout : {OPX_LAYOUT_FRAME, OPX_LAYOUT_TOP_FIELD, OPX_LAYOUT_BOTTOM_FIELD}) {
    for (const opxSize picture : {opxSize{1, 2}, {19, 4}, {133, 6}}) {
      for (const int32_t border : {1, 2, 3, 17, 32, 80}) ExpectExpands(picture, border, layout);
    }
  }
}

TEST_P(EveryClass, RegionsRejectPointersThenSizesThenModes) {
  Buffer buffer(64, 0);
  uint8_t* const a = buffer.Start() + 16;
  uint8_t* const b = buffer.Start() + 32;
  const Bytes before = buffer.Contents();
  for (const auto primitive : {opxiCopy_8u_C1R, opxiTranspose_8u_C1R}) {
    // This call has a null pointer and a zero width at once, which shows that pointers are judged
    // first.
    EXPECT_EQ(primitive(nullptr, 4, b, 4, {0, 2}), OPX_E_NULL_POINTER);
    EXPECT_EQ(primitive(a, 4, nullptr, 4, {2, 2}), OPX_E_NULL_POINTER);
    EXPECT_EQ(primitive(a, 4, b, 4, {0, 2}), OPX_E_BAD_SIZE);
    // Both dimensions are negative, so their product is positive; each must be checked by itself.
    EXPECT_EQ(primitive(a, 4, a, 4, {-1, -1}), OPX_E_BAD_SIZE);
  }
  EXPECT_EQ(opxiCopyManaged(a, 4, b, 4, {2, 0}, 0), OPX_E_BAD_SIZE);
  // Transposing in place needs a square, whereas separate images may have any proportions.
  EXPECT_EQ(opxiTranspose_8u_C1R(a, 4, a, 4, {2, 4}), OPX_E_BAD_SIZE);

  const auto badLayout = static_cast<opxPlaneLayout>(7);
  EXPECT_EQ(opxiExpandPlane_8u_C1IR(nullptr, 2, 3, 8, 1, OPX_LAYOUT_FRAME), OPX_E_NULL_POINTER);
  // An odd height, empty or negative dimensions and a negative border are all bad sizes. The
  // layout is bad as well, so the size must be judged before the mode.
  for (const auto& [width, height, border] : {std::tuple{2, 3, 1}, {2, 0, 1}, {0, 2, 0}, {-2, 2, 1}, {2, 2, -1}}) {
    EXPECT_EQ(opxiExpandPlane_8u_C1IR(a, width, height, 8, border, badLayout), OPX_E_BAD_SIZE);
  }
  // Without a border there is nothing to expand, and the call succeeds before the layout is looked
  // at.
  EXPECT_EQ(opxiExpandPlane_8u_C1IR(a, 2, 2, 8, 0, badLayout), OPX_OK);
  EXPECT_EQ(opxiExpandPlane_8u_C1IR(a, 2, 2, 8, 1, badLayout), OPX_E_BAD_MODE);
  EXPECT_EQ(buffer.Contents(), before);
}

}  // namespace
}  // namespace opx::Test
