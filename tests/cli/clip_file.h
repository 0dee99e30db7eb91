// A generated clip as the bytes of an input file.
#pragma once

#include <string>

#include "tests/support/clip.h"

inline std::string RawFrame(const Clip& clip, int frame) {
  std::string bytes;
  for (int component = 0; component < 3; ++component) {
    // Components 1 and 2 have half the width and height, rounded down: an 80x48 clip gives 3840 +
    // 960 + 960 = 5760 bytes a frame.
    const int shift = component != 0;
    for (int y = 0; y < clip.height >> shift; ++y) {
      for (int x = 0; x < clip.width >> shift; ++x) bytes += static_cast<char>(clip.Sample(frame, component, x, y));
    }
  }
  return bytes;
}

// `fields` enters the header as it stands, so it can carry several space-separated tags; zero
// frames give the header alone.
inline std::string Y4mFile(const Clip& clip, int frames, const std::string& fields = "F30:1") {
  std::string bytes =
      "YUV4MPEG2 W" + std::to_string(clip.width) + " H" + std::to_string(clip.height) + " " + fields + "\n";
  for (int frame = 0; frame < frames; ++frame) bytes += "FRAME\n" + RawFrame(clip, frame);
  return bytes;
}
