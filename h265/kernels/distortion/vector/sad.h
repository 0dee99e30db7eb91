// The vector bodies of the SAD kernels, for whichever instruction level includes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "h265/kernels/distortion/block_sizes.h"
#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

// Every block's height is a multiple of it.
constexpr int kRowsPerStep = 2;

// Covers two rows of `kRowBytes` bytes with vectors, reading nothing beside them. What a row leaves after its whole
// vectors shares a vector with the other row's rest.
template <int kRowBytes>
struct RowCover {
  static constexpr int kVectorBytes = kRowBytes >= kWidestBytes ? kWidestBytes : 16;
  static constexpr int kWhole = kRowsPerStep * (kRowBytes / kVectorBytes);
  static constexpr int kHalfBytes = kVectorBytes / 2;
  static constexpr bool kHasHalf = kRowBytes & kHalfBytes;
  static constexpr int kQuarterBytes = kRowBytes % kHalfBytes;
  static constexpr int kCount = kWhole + kHasHalf + (kQuarterBytes != 0);

  // Vector `i` of `kCount`.
  ZVX_INLINE static Vector<kVectorBytes> Get(const void* rows, ptrdiff_t pitchInBytes, int i) {
    const auto* const first = static_cast<const uint8_t*>(rows);
    const auto* const second = first + pitchInBytes;
    if constexpr (kQuarterBytes != 0) {
      constexpr int kStart = kRowBytes - kQuarterBytes;
      if (i == kCount - 1) return LoadPair<kQuarterBytes>(first + kStart, second + kStart);
    }
    if (i >= kWhole) return LoadPair<kHalfBytes>(first + kWhole * kHalfBytes, second + kWhole * kHalfBytes);
    return Load<kVectorBytes>(i < kWhole / 2 ? first + i * kVectorBytes : second + (i - kWhole / 2) * kVectorBytes);
  }
};

#ifdef __AVX2__
// A row of three quarters of a vector takes one masked load in place of two plain ones.
template <int kRowBytes>
requires(kRowBytes == 12 || kRowBytes == 24) struct RowCover<kRowBytes> {
  static constexpr int kVectorBytes = kRowBytes / 3 * 4;
  static constexpr int kCount = kRowsPerStep;

  ZVX_INLINE static Vector<kVectorBytes> Get(const void* rows, ptrdiff_t pitchInBytes, int i) {
    const auto* const row = reinterpret_cast<const int*>(static_cast<const uint8_t*>(rows) + i * pitchInBytes);
    if constexpr (kVectorBytes == 16) return _mm_maskload_epi32(row, _mm_setr_epi32(-1, -1, -1, 0));
    if constexpr (kVectorBytes == 32) return _mm256_maskload_epi32(row, _mm256_setr_epi64x(-1, -1, -1, 0));
  }
};
#endif

// The loads bound the speed, so a small block has no loop and a large one only a short body.
consteval int UnrolledRows(int height, int vectorsPerStep) {
  constexpr int kMaxStraightRows = 16, kMaxStraightVectors = 16, kMaxLoopVectors = 8;
  if (height <= kMaxStraightRows && height / kRowsPerStep * vectorsPerStep <= kMaxStraightVectors) return height;
  return 2 * vectorsPerStep <= kMaxLoopVectors ? 2 * kRowsPerStep : kRowsPerStep;
}

template <int kWidth, int kHeight>
ZVX_INLINE int SadPitched(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA, ptrdiff_t pitchB) {
  using Cover = RowCover<kWidth>;
  constexpr int kUnrolledRows = UnrolledRows(kHeight, Cover::kCount);
  // Two sums, so that the latency of the additions does not hold up the loads.
  Vector<Cover::kVectorBytes> sums[2] = {};
#pragma GCC unroll 1
  for (int y = 0; y < kHeight; y += kUnrolledRows) {
    ZVX_UNROLL
    for (int n = 0; n < kUnrolledRows / kRowsPerStep * Cover::kCount; ++n) {
      const int i = n % Cover::kCount;
      sums[n % 2] = Settled(Add32(sums[n % 2], SadU8(Cover::Get(a, pitchA, i), Cover::Get(b, pitchB, i))));
      if (i + 1 == Cover::kCount) {
        AdvanceRows(a, pitchA, kRowsPerStep);
        AdvanceRows(b, pitchB, kRowsPerStep);
      }
    }
  }
  return SumEven32(Add32(sums[0], sums[1]));
}

template <int kWidth, int kHeight>
ZVX_INLINE int SadFixed(const uint8_t* a, const uint8_t* b, ptrdiff_t pitchA) {
  return SadPitched<kWidth, kHeight>(a, b, pitchA, kSadFixedPitch);
}

// Calls `body.operator()<width>()` if the size is one of the 25.
template <typename Body>
ZVX_INLINE void WithBlockWidth(int width, int height, Body body) {
  if (SadSizeIndex(width, height) == kNoSadSize) return;
  switch (width) {
    case 4: return body.template operator()<4>();
    case 8: return body.template operator()<8>();
    case 12: return body.template operator()<12>();
    case 16: return body.template operator()<16>();
    case 24: return body.template operator()<24>();
    case 32: return body.template operator()<32>();
    case 48: return body.template operator()<48>();
    case 64: return body.template operator()<64>();
  }
}

template <int kRefs>
void SadMulti(const uint8_t* src, ptrdiff_t srcPitch, const uint8_t* const (&refs)[kRefs], ptrdiff_t refPitch,
              int width, int height, int* out) {
  WithBlockWidth(width, height, [&]<int kWidth> {
    using Cover = RowCover<kWidth>;
    Vector<Cover::kVectorBytes> sums[kRefs] = {};
    for (int y = 0; y < height; y += kRowsPerStep) {
      ZVX_UNROLL
      for (int i = 0; i < Cover::kCount; ++i) {
        const auto source = Cover::Get(src + y * srcPitch, srcPitch, i);
        for (int k = 0; k < kRefs; ++k) {
          sums[k] = Add32(sums[k], SadU8(Cover::Get(refs[k] + y * refPitch, refPitch, i), source));
        }
      }
    }
    for (int k = 0; k < kRefs; ++k) out[k] = SumEven32(sums[k]);
  });
}

inline void SadX3(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2,
                  int refPitch, int width, int height, int out[3]) {
  SadMulti(src, srcPitch, {ref0, ref1, ref2}, refPitch, width, height, out);
}

inline void SadX4(const uint8_t* src, int srcPitch, const uint8_t* ref0, const uint8_t* ref1, const uint8_t* ref2,
                  const uint8_t* ref3, int refPitch, int width, int height, int out[4]) {
  SadMulti(src, srcPitch, {ref0, ref1, ref2, ref3}, refPitch, width, height, out);
}

// The differences of a step's rows of 16-bit samples, summed into 32-bit lanes. Pitches are in bytes.
template <typename Cover>
ZVX_INLINE auto SadOfWords(const uint16_t* a, ptrdiff_t pitchA, const uint16_t* b, ptrdiff_t pitchB) {
  // So many differences of at most 4095 fit a signed 16-bit lane.
  constexpr int kPerLane = 8;
  using V = Vector<Cover::kVectorBytes>;
  V total{}, partial{};
  ZVX_UNROLL
  for (int i = 0; i < Cover::kCount; ++i) {
    partial = Add16(partial, Abs16(Sub16(Cover::Get(a, pitchA, i), Cover::Get(b, pitchB, i))));
    if ((i + 1) % kPerLane == 0 || i + 1 == Cover::kCount) {
      total = Add32(total, MulAdd16(partial, Splat16<V>(1)));
      partial = V{};
    }
  }
  return total;
}

inline int Sad16u(const uint16_t* a, ptrdiff_t pitchA, const uint16_t* b, ptrdiff_t pitchB, int width, int height) {
  constexpr int kSampleBytes = sizeof(uint16_t);
  int result = -1;
  WithBlockWidth(width, height, [&]<int kWidth> {
    using Cover = RowCover<kSampleBytes * kWidth>;
    Vector<Cover::kVectorBytes> sum{};
    for (int y = 0; y < height; y += kRowsPerStep) {
      sum = Add32(sum, SadOfWords<Cover>(a + y * pitchA, kSampleBytes * pitchA, b + y * pitchB, kSampleBytes * pitchB));
    }
    result = Sum32(sum);
  });
  return result;
}

}  // namespace
}  // namespace H265Enc::Simd
