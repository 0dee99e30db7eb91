// Motion vectors, and the motion of one prediction unit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace H265Enc {

// The length of a whole luma sample in a vector.
inline constexpr int kWholeSample = 4;

// In quarter luma samples, which are also eighth chroma samples.
struct alignas(4) MotionVector {
  int16_t x = 0;
  int16_t y = 0;

  // The components wrap to 16 bits, as in a decoder.
  // One word is formed at once, because reading two half-word stores as a word stalls the processor.
  static constexpr MotionVector Of(int x, int y) {
    return std::bit_cast<MotionVector>(static_cast<uint16_t>(x) | static_cast<uint32_t>(y) << 16);
  }

  constexpr uint32_t Bits() const { return std::bit_cast<uint32_t>(*this); }
};

constexpr bool IsSameMv(MotionVector a, MotionVector b) { return a.Bits() == b.Bits(); }
constexpr bool operator==(MotionVector a, MotionVector b) { return IsSameMv(a, b); }
constexpr MotionVector operator-(MotionVector a, MotionVector b) { return MotionVector::Of(a.x - b.x, a.y - b.y); }

inline constexpr int kNumRefLists = 2;

// The motion of a block. An unused list has the reference index -1 and the zero vector, so equal motion compares equal.
struct Motion {
  std::array<MotionVector, kNumRefLists> mv{};
  std::array<int8_t, kNumRefLists> refIdx{-1, -1};

  static constexpr Motion Uni(int list, int refIdx, MotionVector mv) {
    Motion motion;
    motion.Set(list, refIdx, mv);
    return motion;
  }

  constexpr void Set(int list, int index, MotionVector vector) {
    refIdx[list] = static_cast<int8_t>(index);
    mv[list] = vector;
  }

  constexpr bool Uses(int list) const { return refIdx[list] >= 0; }
  constexpr bool IsBi() const { return Uses(0) && Uses(1); }
  constexpr bool IsNone() const { return !Uses(0) && !Uses(1); }
  constexpr int FirstList() const { return Uses(0) ? 0 : 1; }
};

constexpr bool IsSameMotion(const Motion& a, const Motion& b) {
  return a.mv[0] == b.mv[0] && a.mv[1] == b.mv[1] && a.refIdx[0] == b.refIdx[0] && a.refIdx[1] == b.refIdx[1];
}

}  // namespace H265Enc
