// Angular prediction of all modes, or all even modes, of a block in 128-bit vectors, for SSSE3 and above. The modes m
// and 36 - m share their angle and are predicted together; those that fall on whole samples are copies.
#pragma once

#include "h265/kernels/intra/vector/angle.h"

namespace H265Enc::Simd {
namespace {

// The two arrays of references of a block, and the place of its predictions.
template <int kSize>
struct AllModesJob {
  const uint8_t* unfiltered;
  const uint8_t* filtered;
  uint8_t* out;

  ZVX_INLINE const uint8_t* Refs(int mode) const { return UsesSmoothedRefs(mode, kSize) ? filtered : unfiltered; }
  ZVX_INLINE uint8_t* Block(int mode) const { return BlockOfMode(out, mode, kSize); }
};

// ---- The whole-sample modes.

// Row y is the N bytes at `first` + y * `step`.
template <int kSize>
ZVX_INLINE void CopyRuns(const uint8_t* first, int step, uint8_t* __restrict block) {
#pragma GCC unroll 8
  for (int y = 0; y < kSize; ++y) std::memcpy(block + y * kSize, first + y * step, kSize);
}

// Modes 2 and 34.
template <int kSize>
ZVX_INLINE void IntraAngleDiagonals8u(const AllModesJob<kSize>& job) {
  constexpr int kLeft = kIntraFirstAngular, kTop = kIntraLastAngular;
  CopyRuns<kSize>(job.Refs(kLeft) + MainStart(kLeft, kSize) + 1, 1, job.Block(kLeft));
  CopyRuns<kSize>(job.Refs(kTop) + MainStart(kTop, kSize) + 1, 1, job.Block(kTop));
}

// clip(main[0] + ((side[i] - corner) >> 1)), in bytes: their average with the inverted corner is 128 more than the
// halved difference, and a saturating signed addition clips.
ZVX_INLINE __m128i FilteredBoundary(__m128i main, __m128i side, uint8_t corner) {
  const __m128i signBias = Splat8<__m128i>(-128);
  const __m128i halfDifference = AverageU8(side, Splat8<__m128i>(~corner)) ^ signBias;
  return _mm_adds_epi8(Shuffle8(main, __m128i{}) ^ signBias, halfDifference) ^ signBias;
}

// Mode 10 or 26: every line is the main side, and below 32x32 starts with a filtered sample.
template <int kSize>
ZVX_INLINE void PredictStraight(const AllModesJob<kSize>& job, int mode) {
  const uint8_t* refs = job.unfiltered;
  uint8_t* block = job.Block(mode);
  if constexpr (kSize > kMaxEdgeFilteredSize) {
    CopyRuns<kSize>(refs + MainStart(mode, kSize), 0, block);
  } else {
    static constexpr ByteVector kPickMain = BytesOf([](int i) { return i % kSize == 0 ? kZeroByte : i % kSize; });
    static constexpr ByteVector kPickBoundary = BytesOf([](int i) { return i % kSize == 0 ? i / kSize : kZeroByte; });
    const __m128i main = Load<16>(refs + MainStart(mode, kSize));
    const __m128i lines = Shuffle8(main, Constant(kPickMain));
    __m128i boundary = FilteredBoundary(main, Load<16>(refs + SideStart(mode, kSize)), refs[0]);
    for (int i = 0; i < kSize * kSize; i += 16) {
      Store<16>(block + i, lines | Shuffle8(boundary, Constant(kPickBoundary)));
      boundary = _mm_srli_si128(boundary, 16 / kSize);
    }
  }
}

// ---- The interpolated modes.

// The main references of a mode below 18 and of its mirror mode.
template <int kSize>
struct MirrorRefs {
  ZVX_INLINE void Prepare(const AllModesJob<kSize>& job, int mode) {
    left.Prepare(mode, job.Refs(mode));
    top.Prepare(MirrorMode(mode), job.Refs(mode));
  }

  IntraAngleMainRef<kSize> left, top;
};

template <int kSize>
ZVX_INLINE void IntraAnglePair8u(const AllModesJob<kSize>& job, const MirrorRefs<kSize>& refs, int mode) {
  const int angle = kIntraPredAngle[mode];
  uint8_t* leftBlock = job.Block(mode);
  uint8_t* topBlock = job.Block(MirrorMode(mode));
  for (int y = 0; y < kSize; y += 2) {
    PredictTwoLines(refs.left, angle, y, leftBlock, kSize);
    PredictTwoLines(refs.top, angle, y, topBlock, kSize);
  }
}

// ---- The drivers. `kStep` is 1 for all modes and 2 for the even ones.

template <int kStep>
void PredictModes4x4(AllModesJob<4> job) {
  ZVX_UNROLL
  for (int mode = kIntraFirstAngular; mode <= kIntraLastAngular; mode += kStep) {
    if (kIntraPredAngle[mode] == 0) {
      PredictStraight(job, mode);
    } else {
      Store<16>(job.Block(mode), Predict4x4<false>(mode, job.unfiltered));
    }
  }
}

// The references stay in registers, and unrolling turns every start and weight into a constant.
template <int kStep>
ZVX_INLINE void PredictPairs(const AllModesJob<8>& job) {
  ZVX_UNROLL
  for (int mode = kIntraFirstAngular + kStep; mode < kIntraDiagonal; mode += kStep) {
    if (mode == kIntraHorizontal) continue;
    MirrorRefs<8> refs;
    refs.Prepare(job, mode);
    IntraAnglePair8u(job, refs, mode);
  }
}

// A load that straddles two recent stores waits until they have reached the cache, so all references are prepared
// before the first is used.
template <int kStep, int kSize>
ZVX_INLINE void PredictPairs(const AllModesJob<kSize>& job) {
  constexpr int kFirstPositive = kIntraFirstAngular + kStep, kLastPositive = kIntraHorizontal - kStep;
  constexpr int kFirstNegative = kIntraHorizontal + kStep;

  // The positive angles share their references, but for the last one where it alone reads the unfiltered array.
  constexpr bool kLastDiffers = !UsesSmoothedRefs(kLastPositive, kSize);
  MirrorRefs<kSize> positive[1 + kLastDiffers], negative[kIntraDiagonal - kFirstNegative];
  positive[0].Prepare(job, kFirstPositive);
  if constexpr (kLastDiffers) positive[1].Prepare(job, kLastPositive);
  for (int mode = kFirstNegative; mode < kIntraDiagonal; mode += kStep) {
    negative[mode - kFirstNegative].Prepare(job, mode);
  }

#pragma GCC unroll 1
  for (int mode = kFirstPositive; mode < kIntraDiagonal; mode += kStep) {
    if (mode == kIntraHorizontal) continue;
    const auto& refs =
        mode >= kFirstNegative ? negative[mode - kFirstNegative] : positive[kLastDiffers && mode == kLastPositive];
    IntraAnglePair8u(job, refs, mode);
  }
}

template <int kStep, int kSize>
void PredictModes(AllModesJob<kSize> job) {
  __m128i diagonal[kSize / 8];
  LoadMainReference<kSize>(kIntraDiagonal, job.filtered, diagonal);

  PredictPairs<kStep>(job);
  IntraAngleDiagonals8u(job);
  PredictStraight(job, kIntraHorizontal);
  PredictStraight(job, kIntraVertical);
  CopyRuns<kSize>(reinterpret_cast<const uint8_t*>(diagonal) + kSize - 1, -1, job.Block(kIntraDiagonal));
}

template <int kStep>
ZVX_INLINE void IntraAngleModes8u(const IntraRefSamples& refs, const IntraRefSamples& filteredRefs, uint8_t* out,
                                  int size) {
  WithIntraSize(size, [&]<int kSize> {
    const AllModesJob<kSize> job{refs.samples, filteredRefs.samples, out};
    if constexpr (kSize == 4) {
      PredictModes4x4<kStep>(job);
    } else {
      PredictModes<kStep>(job);
    }
  });
}

}  // namespace
}  // namespace H265Enc::Simd
