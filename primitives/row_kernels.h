// SSE2 kernels for one row of pixels, with no primitive above them and no tests of their arguments. `kPixel` is the
// size of a pixel in bytes. Streaming stores are fenced before a kernel returns.
#pragma once

#include <cstddef>
#include <cstdint>

// Write only the pixels whose byte in `mask` is not 0. For pixels of 1, 2, 3, 4, 6 and 12 bytes.
template <size_t kPixel>
void opxCopyMasked_sse2(const uint8_t* src, uint8_t* dst, size_t count, const uint8_t* mask);
template <size_t kPixel>
void opxSetMasked_sse2(const uint8_t* value, uint8_t* dst, size_t count, const uint8_t* mask);

// The bytes after which pixels and vectors start together again.
template <size_t kPixel>
inline constexpr size_t OPX_PATTERN_PERIOD = kPixel % 3 == 0 ? 48 : 16;

// A pattern repeats its pixel over a period and one more vector, so that it can be read from a shifted start.
template <size_t kPixel>
inline constexpr size_t OPX_PATTERN_SIZE = OPX_PATTERN_PERIOD<kPixel> + 16;

// Fills `length` bytes. For pixels of 1, 2, 3, 4, 6, 8, 12 and 16 bytes.
template <size_t kPixel>
void opxFillPattern_sse2(const uint8_t* pattern, uint8_t* dst, size_t length, bool streaming);

// Copies channels 0 to 2 of the 4-channel pixels in `length` bytes. For pixels of 4 and 8 bytes.
template <size_t kPixel>
void opxCopyKeepingChannel3_sse2(const uint8_t* src, uint8_t* dst, size_t length);

// Between `count` bytes and byte 0 of as many 4-byte pixels.
void opxInsertChannel_8u_sse2(const uint8_t* src, uint8_t* dst, size_t count);
void opxExtractChannel_8u_sse2(const uint8_t* src, uint8_t* dst, size_t count);
