// The cases that every target and every class of processor has to code to the same bytes, and where their files lie.
#pragma once

#include <filesystem>
#include <string>

// Small, because they run under emulators.
inline constexpr const char* kPortableCases[] = {
    "usage=1 frames=4 size=80x64",
    "usage=4 frames=9 size=144x80 ThreadCount=3",
    "usage=7 frames=9 crop=70x42 slices=2",
    "usage=2 frames=3 size=48x32 contrast=3000 noise=1 qp=22 MotionSearchSatd=3",
    "usage=5 frames=2 size=32x32 noise=256 qp=0",
    "usage=6 frames=12 size=48x48 scene=5 cbr=60 buffer=2",
    "usage=6 frames=3 size=64x48 GpuPreAnalysis=on",
};

inline std::filesystem::path StreamFile(const std::filesystem::path& folder, size_t index) {
  return folder / (std::to_string(index) + ".hevc");
}

inline std::filesystem::path DumpFile(const std::filesystem::path& folder, size_t index) {
  return folder / (std::to_string(index) + ".yuv");
}
