// Planar prediction in the widest vectors that a block fills, for SSE4.1 and above. No sum exceeds 16 bits.
#pragma once

#include "h265/kernels/intra/block_size.h"
#include "h265/kernels/intra/intra.h"
#include "h265/kernels/intra/vector/lanes.h"

namespace H265Enc::Simd {
namespace {

// One vector of columns, advanced row by row.
template <int kSize, typename V>
class PlanarColumns {
 public:
  // With N for `kSize`, `refs` holds the corner, 2N samples above, then 2N to the left, so refs[N
  // + 1] is the sample above right and refs[3N + 1] the one below left.
  ZVX_INLINE PlanarColumns(const uint8_t* refs, V x, V above)
      : leftWeight_(Sub16(Splat16<V>(kSize - 1), x)), step_(Sub16(Splat16<V>(refs[3 * kSize + 1]), above)) {
    const V aboveRight = MulLow16(Add16(x, Splat16<V>(1)), Splat16<V>(refs[kSize + 1]));
    // Starts one step before row 0, with N * above and the rounding term N; the first step turns
    // that into (N - 1) * above + below left.
    sum_ = Add16(Add16(ShiftLeft16(above, IntraLog2(kSize)), Splat16<V>(kSize)), aboveRight);
  }

  // Call once per row from the top, since each call moves `sum_` on. A negative step wraps
  // harmlessly: the four weights add up to 2N, so the total is at most 255 * 64 + 32 = 16352 at N
  // = 32.
  ZVX_INLINE V NextRow(V left) {
    sum_ = Add16(sum_, step_);
    return ShiftRightU16(Add16(sum_, MulLow16(leftWeight_, left)), IntraLog2(kSize) + 1);
  }

 private:
  V leftWeight_;
  V step_;
  V sum_;  // all terms but that of the left sample
};

template <int kSize, typename V>
ZVX_INLINE PlanarColumns<kSize, V> PlanarColumnsFrom(const uint8_t* refs, int x) {
  return {refs, Add16(LaneNumbers16<V>(), Splat16<V>(x)), LoadWidened<sizeof(V) / 2>(refs + 1 + x)};
}

// The byte at `sample` in every 16-bit lane. Reads 16 bytes.
template <typename V>
ZVX_INLINE V SplatSample(const uint8_t* sample) {
  // INT16_MIN is the bytes 0x00, 0x80: each lane takes byte 0 and a zero above it.
  return Shuffle8(EachHalf<V>(Load<16>(sample)), Splat16<V>(INT16_MIN));
}

// Near and far weights sum to 4: position 0 gives 3 and 1, position 2 gives 1 and 3.
constexpr int PlanarWeight4x4(int position, bool farEnd) { return farEnd ? position + 1 : 3 - position; }

// Rows `kY` and `kY` + 1 of a 4x4 block from its first 16 references: two multiply-adds of shuffled pairs.
template <int kY>
ZVX_INLINE __m128i PlanarTwoRows4x4(__m128i refs) {
  constexpr int kAbove = 1, kLeft = 9;
  // Byte i belongs to row `kY` + i / 8 and column i / 2 % 4; even bytes take the near sample, odd
  // ones the far.
  static constexpr ByteVector kAcross = BytesOf([](int i) { return i % 2 ? kAbove + 4 : kLeft + kY + i / 8; });
  static constexpr ByteVector kAcrossWeights = BytesOf([](int i) { return PlanarWeight4x4(i / 2 % 4, i % 2); });
  static constexpr ByteVector kDown = BytesOf([](int i) { return i % 2 ? kLeft + 4 : kAbove + i / 2 % 4; });
  static constexpr ByteVector kDownWeights = BytesOf([](int i) { return PlanarWeight4x4(kY + i / 8, i % 2); });
  const __m128i sum = Add16(WeighPairs(refs, kAcross, kAcrossWeights), WeighPairs(refs, kDown, kDownWeights));
  return RoundShift16(sum, IntraLog2(4) + 1);
}

template <int kSize>
ZVX_INLINE void PredictPlanar(const uint8_t* refs, uint8_t* dst, ptrdiff_t pitch) {
  using V = Vector<kSize == 8 ? 16 : kWidestBytes>;
  constexpr int kLanes = sizeof(V) / 2;
  const uint8_t* left = refs + 2 * kSize + 1;
  if constexpr (kSize == kLanes) {
    auto columns = PlanarColumnsFrom<kSize, V>(refs, 0);
    for (int y = 0; y < kSize; y += 2) {
      // Separate statements keep the rows in order; as arguments of one call they could be
      // evaluated either way round.
      const V first = columns.NextRow(SplatSample<V>(left + y));
      const V second = columns.NextRow(SplatSample<V>(left + y + 1));
      StoreRows<kSize>(dst + y * pitch, pitch, PackInOrder(first, second));
    }
  } else {
    for (int x = 0; x < kSize; x += 2 * kLanes) {
      auto low = PlanarColumnsFrom<kSize, V>(refs, x), high = PlanarColumnsFrom<kSize, V>(refs, x + kLanes);
      for (int y = 0; y < kSize; ++y) {
        const V sample = SplatSample<V>(left + y);
        Store<sizeof(V)>(dst + y * pitch + x, PackInOrder(low.NextRow(sample), high.NextRow(sample)));
      }
    }
  }
}

ZVX_INLINE void IntraPlanar8u(const IntraRefSamples& refs, uint8_t* dst, int pitch, int size) {
  WithIntraSize(size, [&]<int kSize> {
    if constexpr (kSize == 4) {
      // The shuffles reach no further than index 13, the sample below left, so one load serves all
      // four rows.
      const __m128i samples = Load<16>(refs.samples);
      StoreRows<4>(dst, pitch, PackUnsigned16(PlanarTwoRows4x4<0>(samples), PlanarTwoRows4x4<2>(samples)));
    } else {
      PredictPlanar<kSize>(refs.samples, dst, pitch);
    }
  });
}

}  // namespace
}  // namespace H265Enc::Simd
