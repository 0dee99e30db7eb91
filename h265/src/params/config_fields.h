// Small readings of the host's configuration that several checks share.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "primitives/rounding.h"
#include "zvx/video_config.h"

namespace H265Enc {

inline constexpr uint16_t kIoInputBits = kIoVideoMemoryInput | kIoSystemMemoryInput | kIoOpaqueInput;

constexpr bool IsKnownIoPattern(uint16_t pattern) {
  return pattern != 0 && (pattern & ~(kIoInputBits | kIoVideoMemoryOutput | kIoSystemMemoryOutput)) == 0;
}

// A field or option that is 0 is unset.
template <typename Field>
constexpr void FillUnset(Field& field, std::type_identity_t<Field> value) {
  if (field == 0) field = value;
}

// The factor of the KB and kbps fields.
constexpr uint64_t RateMultiplier(const zvxCodecConfig& codec) { return std::max<uint64_t>(codec.rateMultiplier, 1); }

// The smallest factor with which `largest` fits a 16-bit field, which the encoder chooses for all four of them.
constexpr uint64_t MultiplierFor(uint64_t largest) { return largest / (uint64_t{UINT16_MAX} + 1) + 1; }

// A rate, a buffer or a delay that the steps of a multiplier move by no more than a hundredth counts as kept.
inline constexpr uint64_t kRatePrecision = 100;

constexpr bool IsWithinAHundredth(uint64_t asked, uint64_t coded) {
  return kRatePrecision * (std::max(asked, coded) - std::min(asked, coded)) <= asked;
}

inline constexpr uint64_t kBytesPerKB = 1000;

// The decoder's buffer, which is also the room that an output buffer must have for each frame.
constexpr uint64_t BufferBytes(const zvxCodecConfig& codec) {
  return RateMultiplier(codec) * codec.bufferSizeKB * kBytesPerKB;
}

inline constexpr int64_t kBitsPerByte = 8;

constexpr bool HasFrameRate(const zvxFrameFormat& format) {
  return format.frameRateNumerator != 0 && format.frameRateDenominator != 0;
}

// The bits that one frame takes at `bitsPerSecond`, as rate control counts them: truncated. The frame rate is set.
inline double BitsPerFrame(double bitsPerSecond, const zvxFrameFormat& format) {
  return std::trunc(bitsPerSecond / (static_cast<double>(format.frameRateNumerator) / format.frameRateDenominator));
}

// Rate control needs at least this many bits for a frame at the target.
inline constexpr double kMinBitsPerFrame = 10;

inline constexpr double kBitsPerKbit = 1000;

// The KB that `frames` frames of `targetKbps` take, each counted as rate control counts it, rounded up so that so many
// KB hold them; saturated far above any buffer that a level holds. The frame rate is set.
inline uint64_t FramesKB(int64_t frames, uint64_t targetKbps, const zvxFrameFormat& format) {
  constexpr double kSaturation = 0x1p62;
  const double bits =
      static_cast<double>(frames) * BitsPerFrame(static_cast<double>(targetKbps) * kBitsPerKbit, format);
  return static_cast<uint64_t>(std::min(std::ceil(bits / (kBitsPerByte * kBytesPerKB)), kSaturation));
}

// A decoder's buffer holds at least two frames of the target: one leaving it while the next one arrives.
inline constexpr int64_t kMinBufferFrames = 2;

inline uint64_t MinBufferKB(uint64_t targetKbps, const zvxFrameFormat& format) {
  return FramesKB(kMinBufferFrames, targetKbps, format);
}

// Rate control starts with at least one frame of the target in the buffer.
inline uint64_t MinDelayKB(uint64_t targetKbps, const zvxFrameFormat& format) {
  return FramesKB(1, targetKbps, format);
}

// The largest decoder's buffer, in KB. No host allocates an output buffer of 2^31 bytes or more, which a 32-bit Windows
// process has no room for.
inline constexpr uint64_t kMaxBufferSizeKB = INT32_MAX / kBytesPerKB;

// The most that any level holds: level 6.2's High tier, 800,000 kbit/s and a buffer of 800,000 kbit (H.265 Table A.6),
// with the tenth that NAL units may add (CpbNalFactor, A.4.2). Under rate control the rate and the buffer are held to
// their level, so these bound them.
inline constexpr uint64_t kMaxLevelKbps = 880000;
inline constexpr uint64_t kMaxLevelBufferKB = 880000 / 8;

constexpr int BlocksCovering(const zvxFrameFormat& format, int log2BlockSize) {
  return DivideUp<int>(format.width, 1 << log2BlockSize) * DivideUp<int>(format.height, 1 << log2BlockSize);
}

// Log2 of the largest square that tiles the picture. A size that is unset divides by anything.
constexpr int Log2LargestTile(const zvxFrameFormat& format) {
  return std::countr_zero(static_cast<uint32_t>(format.width | format.height));
}

// Whether mini-GOPs of the reference distance, which has to be set, halve down to single frames and fill the GOP.
constexpr bool AllowsPyramid(const zvxCodecConfig& codec) {
  return std::has_single_bit(codec.gopRefDistance) && codec.gopSize % codec.gopRefDistance == 0;
}

}  // namespace H265Enc
