/*
 * Checks the row kernels byte by byte against small models, over several row lengths and start
 * addresses. ForRows supplies a fresh noise-filled destination, and ExpectRow runs model and
 * kernel from the same contents and compares the whole buffer. The masked and pattern checks
 * expand a list of pixel sizes into kernel instantiations. The `_sse2` kernels are called
 * directly, without the EveryClass fixture.
 */
#include "primitives/row_kernels.h"

#include <functional>

#include "tests/primitives/support.h"

namespace opx::Test {
namespace {

// Runs `check(count, dst)` on rows of several lengths, at addresses that do and do not reach a vector boundary.
void ForRows(size_t pixel, const std::function<void(size_t, Buffer&)>& check) {
  for (const size_t count : {1, 7, 16, 41, 100}) {
    // Offsets are in bytes: pixels of 4 bytes at offset 8 reach a 16-byte boundary after two
    // pixels, but at offset 1 no pixel ever starts on one.
    for (const size_t offset : {0, 1, 4, 6, 8}) {
      SCOPED_TRACE(testing::Message() << count << " pixels of " << pixel << " bytes");
      Buffer dst(count * pixel, offset);
      check(count, dst);
    }
  }
}

// Expects `kernel` to set each byte i of the row to `model(i, its old value)`.
void ExpectRow(Buffer& dst, size_t length, const std::function<void()>& kernel,
               const std::function<uint8_t(size_t, uint8_t)>& model) {
  EXPECT_TRUE(dst.GetsTheSameFrom(kernel, [&] {
    for (size_t i = 0; i < length; ++i) dst.Start()[i] = model(i, dst.Start()[i]);
  }));
}

template <size_t... kPixels>
void ExpectMaskedKernels() {
  // The pack expansion makes one tuple per pixel size. This works because the instantiations share
  // one function type, so all tuples have the same type.
  for (const auto& kernels : {std::tuple{kPixels, &opxCopyMasked_sse2<kPixels>, &opxSetMasked_sse2<kPixels>}...}) {
    const size_t pixel = std::get<0>(kernels);
    // None, some or all of the pixels.
    for (const int threshold : {256, 128, 0}) {
      ForRows(pixel, [&](size_t count, Buffer& dst) {
        const Buffer src(count * pixel, 3), value(pixel, 0), maskBuffer(count, 1);
        uint8_t* mask = maskBuffer.Start();
        // The noise bytes run from 0 to 255, so 256 clears them all and 0 clears none. A selected
        // pixel gets a single bit, 200 becoming 1 and 135 becoming 128, so a kernel must accept
        // any nonzero mask byte.
        for (size_t i = 0; i < count; ++i) mask[i] = mask[i] < threshold ? 0 : 1 << mask[i] % 8;
        ExpectRow(
            dst, count * pixel, [&] { std::get<1>(kernels)(src.Start(), dst.Start(), count, mask); },
            [&](size_t i, uint8_t old) { return mask[i / pixel] ? src.Start()[i] : old; });
        ExpectRow(
            dst, count * pixel, [&] { std::get<2>(kernels)(value.Start(), dst.Start(), count, mask); },
            [&](size_t i, uint8_t old) { return mask[i / pixel] ? value.Start()[i % pixel] : old; });
      });
    }
  }
}

template <size_t... kPixels>
void ExpectPatternFills() {
  for (const auto& kernel : {std::tuple{kPixels, OPX_PATTERN_SIZE<kPixels>, &opxFillPattern_sse2<kPixels>}...}) {
    const size_t pixel = std::get<0>(kernel);
    Bytes pattern(std::get<1>(kernel));
    // The pattern repeats the pixel over its whole size: 1, 2, 3, 1, 2, 3 and so on for 3 bytes.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = 1 + i % pixel;
    for (const bool streaming : {false, true}) {
      ForRows(pixel, [&](size_t count, Buffer& dst) {
        // The fill takes its length in bytes, unlike the masked kernels, which count pixels.
        ExpectRow(
            dst, count * pixel, [&] { std::get<2>(kernel)(pattern.data(), dst.Start(), count * pixel, streaming); },
            [&](size_t i, uint8_t) { return 1 + i % pixel; });
      });
    }
  }
}

TEST(RowKernels, MaskedKernelsWriteOnlySelectedPixels) { ExpectMaskedKernels<1, 2, 3, 4, 6, 12>(); }

TEST(RowKernels, PatternsContinueAcrossTheAlignmentStep) { ExpectPatternFills<1, 2, 3, 4, 6, 8, 12, 16>(); }

TEST(RowKernels, ChannelKernelsTouchOnlyTheirChannels) {
  for (const size_t pixel : {4, 8}) {
    const auto copy = pixel == 4 ? &opxCopyKeepingChannel3_sse2<4> : &opxCopyKeepingChannel3_sse2<8>;
    ForRows(pixel, [&](size_t count, Buffer& dst) {
      const Buffer src(count * pixel, 3);
      // Channel 3 is the last quarter of a pixel: byte 3 of 4, or bytes 6 and 7 of 8. Those keep
      // their old values.
      ExpectRow(
          dst, count * pixel, [&] { copy(src.Start(), dst.Start(), count * pixel); },
          [&](size_t i, uint8_t old) { return i % pixel < pixel / 4 * 3 ? src.Start()[i] : old; });
    });
  }
  ForRows(4, [](size_t count, Buffer& dst) {
    const Buffer src(count, 3);
    ExpectRow(
        dst, 4 * count, [&] { opxInsertChannel_8u_sse2(src.Start(), dst.Start(), count); },
        [&](size_t i, uint8_t old) { return i % 4 == 0 ? src.Start()[i / 4] : old; });
  });
  // Rows here are one byte per pixel on the destination side; the source is four times as long,
  // and only its bytes 0, 4, 8 and so on are taken.
  ForRows(1, [](size_t count, Buffer& dst) {
    const Buffer src(4 * count, 3);
    ExpectRow(
        dst, count, [&] { opxExtractChannel_8u_sse2(src.Start(), dst.Start(), count); },
        [&](size_t i, uint8_t) { return src.Start()[4 * i]; });
  });
}

}  // namespace
}  // namespace opx::Test
