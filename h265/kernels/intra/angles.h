// The geometry of angular prediction (clause 8.4.4.2.6), shared by all its forms. A mode predicts N lines from its main
// reference: rows from the samples above for modes 18 to 34, columns from the samples to the left for modes 2 to 17.
#pragma once

#include <cstdint>
#include <cstring>

#include "h265/kernels/intra/intra_modes.h"

namespace H265Enc {

// Angles and positions along the main reference are in 1/32 sample.
inline constexpr int kAngleBits = 5;
inline constexpr int kAngleUnit = 1 << kAngleBits;

inline constexpr int8_t kIntraPredAngle[kIntraModeCount] = {0,  0,  32,  26,  21,  17,  13,  9,   5,   2,   0,   -2,
                                                            -5, -9, -13, -17, -21, -26, -32, -26, -21, -17, -13, -9,
                                                            -5, -2, 0,   2,   5,   9,   13,  17,  21,  26,  32};

// The modes with a negative angle, and the magnitudes of their invAngle.
inline constexpr int kFirstNegativeMode = kIntraHorizontal + 1;
inline constexpr int16_t kInverseAngle[] = {4096, 1638, 910, 630, 482, 390,  315, 256,
                                            315,  390,  482, 630, 910, 1638, 4096};

// The mode with the same angle on the other side.
[[gnu::always_inline]] constexpr int MirrorMode(int mode) { return 2 * kIntraDiagonal - mode; }

// Where a mode's main reference, and the other side, begin among the 4N + 1 references.
[[gnu::always_inline]] constexpr int MainStart(int mode, int size) { return mode < kIntraDiagonal ? 2 * size + 1 : 1; }
[[gnu::always_inline]] constexpr int SideStart(int mode, int size) { return mode < kIntraDiagonal ? 1 : 2 * size + 1; }

// Sample i of a line blends main[offset + i] and its successor, which weighs `fraction` / 32. main[-1] is the corner.
struct LineShift {
  int offset;
  int fraction;
};

[[gnu::always_inline]] constexpr LineShift ShiftOfLine(int angle, int line) {
  const int position = (line + 1) * angle;
  return {position >> kAngleBits, position & (kAngleUnit - 1)};
}

// How many samples of the other side a negative angle reads beyond the corner.
[[gnu::always_inline]] constexpr int ProjectedCount(int mode, int size) {
  return -ShiftOfLine(kIntraPredAngle[mode], size - 1).offset - 1;
}

// The sample of the other side, counted from 0, that lies `distance` places beyond the corner.
[[gnu::always_inline]] constexpr int ProjectedSample(int mode, int distance) {
  return ((distance * kInverseAngle[mode - kFirstNegativeMode] + 128) >> 8) - 1;
}

// Writes the main reference of a negative angle around `main`: N samples from it on, and at most N before it. A sample
// is `kComponents` elements.
template <int kComponents, typename Element>
[[gnu::always_inline]] inline void ExtendMainReference(int mode, const Element* refs, int size, Element* main) {
  constexpr int kSampleBytes = kComponents * sizeof(Element);
  const Element* side = refs + SideStart(mode, size) * kComponents;
  std::memcpy(main, refs + MainStart(mode, size) * kComponents, size * kSampleBytes);
  std::memcpy(main - kComponents, refs, kSampleBytes);
  for (int distance = ProjectedCount(mode, size); distance > 0; --distance) {
    std::memcpy(main - (distance + 1) * kComponents, side + ProjectedSample(mode, distance) * kComponents,
                kSampleBytes);
  }
}

// The block of `mode` in the output of the all-mode kernels.
[[gnu::always_inline]] constexpr uint8_t* BlockOfMode(uint8_t* out, int mode, int size) {
  return out + (mode - kIntraFirstAngular) * size * size;
}

}  // namespace H265Enc
