// Smoothing of the reference samples in the level's widest vectors, for SSE4.1 and above.
#pragma once

#include "h265/kernels/intra/block_size.h"
#include "h265/kernels/intra/intra.h"
#include "h265/kernels/intra/vector/lanes.h"

namespace H265Enc::Simd {
namespace {

ZVX_INLINE int SmoothSample(int previous, int current, int next) { return (previous + 2 * current + next + 2) >> 2; }

// The same in bytes: the outer samples' average rounded down, then averaged with the middle one.
template <typename V>
ZVX_INLINE V Smooth(V previous, V current, V next) {
  const V outer = SubSaturatedU8(AverageU8(previous, next), (previous ^ next) & Splat8<V>(1));
  return AverageU8(outer, current);
}

// Filters the 4N samples after the corner as one run, then puts right the corner, the seam and the end.
template <int kSize>
ZVX_INLINE void SmoothRefs(uint8_t* refs) {
  constexpr int kBytes = kSize == 4 ? 16 : kWidestBytes;
  constexpr int kVectors = 4 * kSize / kBytes;
  uint8_t* above = refs + 1;
  uint8_t* left = above + 2 * kSize;
  const uint8_t corner = SmoothSample(above[0], refs[0], left[0]), firstLeft = SmoothSample(refs[0], left[0], left[1]);
  const uint8_t lastAbove = above[2 * kSize - 1], lastLeft = left[2 * kSize - 1];

  Vector<kBytes> smoothed[kVectors];
  ZVX_UNROLL
  for (int i = 0; i < kVectors; ++i) {
    const uint8_t* run = above + i * kBytes;
    smoothed[i] = Smooth(Load<kBytes>(run - 1), Load<kBytes>(run), Load<kBytes>(run + 1));
  }
  ZVX_UNROLL
  for (int i = 0; i < kVectors; ++i) Store<kBytes>(above + i * kBytes, smoothed[i]);

  refs[0] = corner;
  above[2 * kSize - 1] = lastAbove;
  left[0] = firstLeft;
  left[2 * kSize - 1] = lastLeft;
}

ZVX_INLINE void IntraFilterRef8u(IntraRefSamples& refs, int size) {
  WithIntraSize(size, [&]<int kSize> { SmoothRefs<kSize>(refs.samples); });
}

constexpr int kRampLength = 2 * kMaxIntraSize;

// The ramp ends on `last` exactly, so the side is written whole.
ZVX_INLINE void RampSide(uint8_t* side, int corner, int last) {
  using V = Vector<kWidestBytes>;
  constexpr int kShift = IntraLog2(kRampLength);
  const int slope = last - corner;
  const V step = Splat16<V>(slope * kWidestBytes / 2);
  V low = Add16(MulLow16(LaneNumbers16<V>(), Splat16<V>(slope)),
                Splat16<V>(kRampLength * corner + slope + kRampLength / 2));
  for (int i = 0; i < kRampLength; i += kWidestBytes) {
    const V high = Add16(low, step);
    Store<kWidestBytes>(side + i, PackInOrder(ShiftRightU16(low, kShift), ShiftRightU16(high, kShift)));
    low = Add16(high, step);
  }
}

ZVX_INLINE void IntraFilterRefStrong8u(IntraRefSamples& refs, int /*size*/, int corner, int lastLeft, int lastAbove) {
  RampSide(refs.samples + 1, corner, lastAbove);
  RampSide(refs.samples + 1 + kRampLength, corner, lastLeft);
}

}  // namespace
}  // namespace H265Enc::Simd
