// The prediction formulas in plain C++, for luma (one component) and for interleaved chroma (two). They are always
// inlined, so that a caller with a constant size gets loops that the compiler can vectorise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/intra/angles.h"
#include "h265/kernels/intra/block_size.h"

// A short loop of constant length is otherwise unrolled before the vectoriser sees it, and stays scalar.
#define ZVX_KEEP_LOOP _Pragma("GCC unroll 1")

namespace H265Enc {

// Fills `row` with `count` copies of one sample, widened to the row's type.
template <int kComponents, typename Element>
[[gnu::always_inline]] inline void RepeatSample(const uint8_t* sample, Element* row, int count) {
  // A sample as one integer, which the compiler broadcasts.
  using Pair = std::conditional_t<sizeof(Element) == 1, uint16_t, uint32_t>;
  std::conditional_t<kComponents == 1, Element, Pair> whole = sample[0];
  if constexpr (kComponents == 2) whole |= sample[1] << 8 * sizeof(Element);
  for (int i = 0; i < count; ++i) std::memcpy(row + i * kComponents, &whole, sizeof whole);
}

template <int kComponents>
[[gnu::always_inline]] inline void PredictPlanar(const uint8_t* refs, uint8_t* __restrict dst, int pitch, int size) {
  constexpr int kMaxWidth = kMaxIntraSize * kComponents;
  const uint8_t* above = refs + kComponents;
  const uint8_t* left = above + 2 * size * kComponents;
  const int width = size * kComponents;

  uint16_t aboveRight[kMaxWidth], belowLeft[kMaxWidth];
  RepeatSample<kComponents>(above + width, aboveRight, size);
  RepeatSample<kComponents>(left + width, belowLeft, size);

  // Per column: all terms but that of the left sample, their change from row to row, and the left sample's weight.
  uint16_t sum[kMaxWidth], step[kMaxWidth], weight[kMaxWidth];
  ZVX_KEEP_LOOP
  for (int i = 0; i < width; ++i) {
    const uint16_t x = i / kComponents;
    sum[i] = size * above[i] + (x + 1) * aboveRight[i] + size;
    step[i] = belowLeft[i] - above[i];
    weight[i] = size - 1 - x;
  }
  for (int y = 0; y < size; ++y, dst += pitch) {
    uint16_t beside[kMaxWidth];
    RepeatSample<kComponents>(left + y * kComponents, beside, size);
    ZVX_KEEP_LOOP
    for (int i = 0; i < width; ++i) {
      sum[i] += step[i];
      dst[i] = static_cast<uint16_t>(sum[i] + weight[i] * beside[i]) >> (IntraLog2(size) + 1);
    }
  }
}

// Writes line y of an angular mode to row y, which leaves modes 2 to 17 transposed.
template <int kComponents, typename Element>
[[gnu::always_inline]] inline void PredictLines(int mode, const Element* refs, Element* __restrict dst, int pitch,
                                                int size) {
  using Sum = std::conditional_t<sizeof(Element) == 1, uint16_t, uint32_t>;
  const int angle = kIntraPredAngle[mode];
  const int width = size * kComponents;

  Element extended[2 * kMaxIntraSize * kComponents];
  const Element* main = refs + MainStart(mode, size) * kComponents;
  if (angle < 0) {
    ExtendMainReference<kComponents>(mode, refs, size, extended + width);
    main = extended + width;
  }
  for (int y = 0; y < size; ++y, dst += pitch) {
    const auto [offset, fraction] = ShiftOfLine(angle, y);
    const Element* first = main + offset * kComponents;
    if (fraction == 0) {  // the second tap may lie past the references
      std::memcpy(dst, first, width * sizeof(Element));
      continue;
    }
    ZVX_KEEP_LOOP
    for (int i = 0; i < width; ++i) {
      const Sum sum = (kAngleUnit - fraction) * first[i] + fraction * first[i + kComponents] + kAngleUnit / 2;
      dst[i] = sum >> kAngleBits;
    }
  }
}

template <int kComponents, typename Element>
[[gnu::always_inline]] inline void PredictAngle(int mode, const Element* refs, Element* dst, int pitch, int size) {
  if (!IsHorizontalIntraMode(mode)) return PredictLines<kComponents>(mode, refs, dst, pitch, size);

  Element columns[kMaxIntraSize * kMaxIntraSize * kComponents];
  PredictLines<kComponents>(mode, refs, columns, size * kComponents, size);
  for (int y = 0; y < size; ++y, dst += pitch) {
    for (int x = 0; x < size; ++x) {
      std::memcpy(dst + x * kComponents, columns + (x * size + y) * kComponents, kComponents * sizeof(Element));
    }
  }
}

// The boundary filter of luma mode 10 or 26: rewrites the first sample of each line. The lines start `step` apart.
[[gnu::always_inline]] inline void FilterBoundary(int mode, const uint8_t* refs, uint8_t* __restrict dst, int step,
                                                  int size, int bitDepth) {
  const int base = refs[MainStart(mode, size)];
  const uint8_t* side = refs + SideStart(mode, size);
  const int16_t maxValue = MaxSample(bitDepth);
  for (int i = 0; i < size; ++i) {
    const int16_t value = base + ((side[i] - refs[0]) >> 1);
    dst[i * step] = std::min(std::max<int16_t>(value, 0), maxValue);
  }
}

}  // namespace H265Enc
