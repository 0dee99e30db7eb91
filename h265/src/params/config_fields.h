// Small readings of the host's configuration that several checks share.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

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

constexpr int BlocksCovering(int samples, int log2BlockSize) {
  return (samples + (1 << log2BlockSize) - 1) >> log2BlockSize;
}

constexpr int BlocksCovering(const zvxFrameFormat& format, int log2BlockSize) {
  return BlocksCovering(format.width, log2BlockSize) * BlocksCovering(format.height, log2BlockSize);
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
