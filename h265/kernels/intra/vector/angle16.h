// Angular prediction of one mode from 16-bit samples in 128-bit vectors, for SSSE3 and above.
#pragma once

#include "h265/kernels/intra/vector/angle.h"

namespace H265Enc::Simd {
namespace {

// a + (((b - a) * fraction + 16) >> 5).
ZVX_INLINE __m128i BlendWords(__m128i a, __m128i b, __m128i fractions) {
  return Add16(a, MulRound16(Sub16(b, a), ShiftLeft16(fractions, kMulRoundBits - kAngleBits)));
}

template <int kSize>
constexpr int kPieceBytes = kSize == 4 ? 8 : 16;

template <int kSize>
ZVX_INLINE void PredictWordRows(const uint16_t* main, int angle, uint16_t* dst, ptrdiff_t pitch) {
  for (int y = 0; y < kSize; ++y, dst += pitch) {
    const auto [offset, fraction] = ShiftOfLine(angle, y);
    for (int x = 0; x < kSize; x += 8) {
      const uint16_t* first = main + offset + x;
      Store<kPieceBytes<kSize>>(dst + x, BlendWords(Load<16>(first), Load<16>(first + 1), Splat16<__m128i>(fraction)));
    }
  }
}

template <int kSize>
ZVX_INLINE void PredictWordColumns(const uint16_t* main, int angle, uint16_t* dst, ptrdiff_t pitch) {
  for (int x = 0; x < kSize; x += 8) {
    const ColumnTaps taps(angle, x);
    for (int y = 0; y < kSize; ++y) {
      const uint16_t* first = main + taps.lowestOffset + y;
      const __m128i a = Shuffle8(Load<16>(first), taps.pickWords), b = Shuffle8(Load<16>(first + 1), taps.pickWords);
      Store<kPieceBytes<kSize>>(dst + y * pitch + x, BlendWords(a, b, taps.fractions));
    }
  }
}

ZVX_INLINE void IntraAngle16u(int mode, const uint16_t* refs, uint16_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> {
    // The loads reach past both ends of the main reference, so they work on a copy with margins.
    constexpr int kMargin = 8;
    uint16_t line[kMargin + 2 * kSize + kMargin] = {};
    const int angle = kIntraPredAngle[mode];
    uint16_t* main = line + kMargin + OriginOfMain(angle, kSize);
    if (angle < 0) {
      ExtendMainReference<1>(mode, refs, kSize, main);
    } else {
      std::memcpy(main, refs + MainStart(mode, kSize), 2 * kSize * sizeof *refs);
    }
    if (IsHorizontalIntraMode(mode)) return PredictWordColumns<kSize>(main, angle, dst, pitch);
    PredictWordRows<kSize>(main, angle, dst, pitch);
  });
}

}  // namespace
}  // namespace H265Enc::Simd
