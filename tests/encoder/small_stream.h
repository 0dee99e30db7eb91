// The settings and the stream reading that the codec object's tests share.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tests/params/host_settings.h"
#include "tests/support/clip.h"

inline constexpr Clip kClip{.width = 96, .height = 64};

struct SmallStream : H265Enc::Host {
  explicit SmallStream(uint16_t gopRefDistance) {
    SetSize(kClip.width, kClip.height);
    codec.targetUsage = 7;
    codec.gopSize = 8;
    codec.gopRefDistance = gopRefDistance;
    codec.qpI = codec.qpP = codec.qpB = 30;
    options.ThreadCount = 2;
  }
};

// The NAL unit types, each with a + when its start code has four bytes.
inline std::string NalUnitTypes(std::span<const uint8_t> bytes) {
  std::string types;
  for (size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    types += (types.empty() ? "" : " ") + std::to_string(bytes[i + 3] >> 1) + (i > 0 && bytes[i - 1] == 0 ? "+" : "");
  }
  return types;
}
