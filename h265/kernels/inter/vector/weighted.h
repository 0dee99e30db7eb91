// The vector forms of explicit weighted prediction. One multiply-add weighs the two predictions of a sample; with one
// prediction, a constant 1 takes the second's place and its weight is the rounding term.
#pragma once

#include "h265/kernels/inter/vector/output.h"

namespace H265Enc::Simd {
namespace {

// ((p0 * weight0 + p1 * weight1 + rnd) >> shift) + offset
struct Weighting {
  int WeightPair() const { return (weight0 & 0xFFFF) | weight1 << 16; }

  int weight0;
  int weight1;
  int rnd;
  int shift;
  int offset;
};

// The weightings of a row's even and odd columns, which in a chroma row are U and V.
struct RowWeighting {
  template <typename V>
  V Apply(V p0, V p1) const {
    return PackSigned32(ApplyToPairs(InterleaveLow16(p0, p1)), ApplyToPairs(InterleaveHigh16(p0, p1)));
  }

  template <typename V>
  V ApplyToPairs(V pairs) const {
    const auto alternate = [](int first, int second) {
      return EachHalf<V>(_mm_setr_epi32(first, second, first, second));
    };
    const V sums = Add32(MulAdd16(pairs, alternate(even.WeightPair(), odd.WeightPair())), alternate(even.rnd, odd.rnd));
    const V shifted =
        (ShiftRight32(sums, even.shift) & alternate(-1, 0)) | (ShiftRight32(sums, odd.shift) & alternate(0, -1));
    return Add32(shifted, alternate(even.offset, odd.offset));
  }

  Weighting even;
  Weighting odd;
};

// The values of one plane, as `WriteClipped` asks for them.
struct PlaneValues {
  auto operator()(auto columns, ptrdiff_t x, ptrdiff_t y) const { return LoadValues(columns, values + y * pitch + x); }

  const int16_t* values;
  int pitch;
};

struct Ones {
  template <int kCount>
  auto operator()(Columns<kCount>, ptrdiff_t, ptrdiff_t) const {
    return Splat16<Vector<2 * kCount>>(1);
  }
};

PlaneValues PlaneOf(const BlockPlanes<const int16_t>& block, bool chroma) {
  return chroma ? PlaneValues{block.chroma, block.chromaPitch} : PlaneValues{block.luma, block.lumaPitch};
}

Ones PlaneOf(Ones ones, bool) { return ones; }

template <typename Sample>
void WriteWeighted(const auto& src0, const auto& src1, const BlockPlanes<Sample>& dst, int width, int height,
                   auto weightingOf, auto... depth) {
  for (int chroma = 0; chroma < 2; ++chroma) {
    const RowWeighting weighting{weightingOf(chroma), weightingOf(2 * chroma)};
    const auto values = [weighting, p0 = PlaneOf(src0, chroma), p1 = PlaneOf(src1, chroma)](auto... at) {
      return weighting.Apply(p0(at...), p1(at...));
    };
    WriteClipped(chroma ? dst.chroma : dst.luma, chroma ? dst.chromaPitch : dst.lumaPitch, width, height >> chroma,
                 values, depth...);
  }
}

template <typename Sample>
void WeightedUni(const BlockPlanes<const int16_t>& src, const BlockPlanes<Sample>& dst, int width, int height,
                 const UniWeights& w, auto... depth) {
  const auto weightingOf = [&](int c) { return Weighting{w.weight[c], w.rnd[c], 0, w.shift[c], w.offset[c]}; };
  WriteWeighted(src, Ones{}, dst, width, height, weightingOf, depth...);
}

template <typename Sample>
void WeightedBi(const BlockPlanes<const int16_t>& src0, const BlockPlanes<const int16_t>& src1,
                const BlockPlanes<Sample>& dst, int width, int height, const BiWeights& w, auto... depth) {
  const auto weightingOf = [&](int c) { return Weighting{w.weight0[c], w.weight1[c], w.rnd[c], w.shift[c], 0}; };
  WriteWeighted(src0, src1, dst, width, height, weightingOf, depth...);
}

}  // namespace
}  // namespace H265Enc::Simd
