// The weights and byte shuffles of the vector forms of angular prediction, computed from the geometry in angles.h.
#pragma once

#include <array>
#include <cstdint>

#include "h265/kernels/intra/angles.h"
#include "h265/kernels/intra/vector/lanes.h"

namespace H265Enc::Simd {
namespace {

template <int kCount, typename Rule>
consteval auto Tabulate(Rule rule) {
  std::array<decltype(rule(0)), kCount> table{};
  for (int i = 0; i < kCount; ++i) table[i] = rule(i);
  return table;
}

constexpr int TapWeight(int fraction, int tap) { return tap == 0 ? kAngleUnit - fraction : fraction; }

// By fraction: the weights of the two taps, eight times.
constexpr auto kIntraAngleWeightTable =
    Tabulate<kAngleUnit>([](int fraction) { return BytesOf([=](int i) { return TapWeight(fraction, i % 2); }); });

// By start s: the shuffle that forms the eight pairs (s, s + 1), (s + 1, s + 2), ... of a vector's bytes.
constexpr auto kIntraAnglePairMasks =
    Tabulate<16>([](int start) { return BytesOf([=](int i) { return start + (i + 1) / 2; }); });

// The shuffle that moves samples 16 * `window` on of the other side to their places among bytes 16 * `vector` on of a
// main reference whose corner is byte N - 1.
constexpr ByteVector ProjectionMask(int mode, int size, int vector, int window) {
  return BytesOf([=](int i) {
    const int distance = size - 1 - (16 * vector + i);
    if (distance < 1 || distance > ProjectedCount(mode, size)) return kZeroByte;
    const int sample = ProjectedSample(mode, distance);
    return sample / 16 == window ? sample % 16 : kZeroByte;
  });
}

template <int kSize>
struct ProjectionMasks {
  static constexpr int kVectors = (kSize + 15) / 16;

  ByteVector masks[kVectors][kVectors];  // by vector of the main reference, then by window of the other side
};

// By mode, from `kFirstNegativeMode` to 18; the mirror modes have the same.
template <int kSize>
constexpr auto kIntraAngleProjMasks = Tabulate<kIntraDiagonal - kIntraHorizontal>([](int row) {
  ProjectionMasks<kSize> entry{};
  for (int vector = 0; vector < entry.kVectors; ++vector) {
    for (int window = 0; window < entry.kVectors; ++window) {
      entry.masks[vector][window] = ProjectionMask(kFirstNegativeMode + row, kSize, vector, window);
    }
  }
  return entry;
});

// A mode of a 4x4 block reads 16 consecutive references at most, so two shuffles gather all its taps, projection and
// transposition included.
struct Taps4x4 {
  ByteVector pairs[2];  // for rows 0 and 1, and for rows 2 and 3
  ByteVector weights[2];
};

ZVX_INLINE constexpr int FirstRefOf4x4(int mode) { return kIntraPredAngle[mode] < 0 ? 0 : 1; }

// The index among the references of main[position].
constexpr int RefIndex(int mode, int size, int position) {
  if (position >= 0) return MainStart(mode, size) + position;
  return position == -1 ? 0 : SideStart(mode, size) + ProjectedSample(mode, -position - 1);
}

constexpr Taps4x4 MakeTaps4x4(int mode, bool linesAreColumns) {
  Taps4x4 taps{};
  for (int i = 0; i < 32; ++i) {
    const int y = i / 8, x = i / 2 % 4, tap = i % 2;
    const LineShift shift = ShiftOfLine(kIntraPredAngle[mode], linesAreColumns ? x : y);
    const int position = shift.offset + (linesAreColumns ? y : x) + tap;
    taps.pairs[i / 16].bytes[i % 16] = RefIndex(mode, 4, position) - FirstRefOf4x4(mode);
    taps.weights[i / 16].bytes[i % 16] = TapWeight(shift.fraction, tap);
  }
  return taps;
}

// By mode - 2: with modes 2 to 17 left transposed, or all as the standard has them.
template <bool kStandardOrientation>
constexpr auto kIntraAngleTaps4x4 = Tabulate<kIntraModeCount - kIntraFirstAngular>([](int row) {
  const int mode = kIntraFirstAngular + row;
  return MakeTaps4x4(mode, kStandardOrientation && IsHorizontalIntraMode(mode));
});

}  // namespace
}  // namespace H265Enc::Simd
