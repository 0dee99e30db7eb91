// Sub-sample prediction of a block from one or two places in reference pictures (H.265 clause 8.5.3.3.3).
#pragma once

#include <cstdint>

#include "h265/kernels/interp_wrappers.h"
#include "h265/src/ctu/samples.h"

namespace H265Enc {

// The place in a reference that a block is predicted from.
struct RefBlock {
  bool IsInteger() const { return (fracX | fracY) == 0; }

  ConstBlockView samples;  // at the integer position
  int fracX;
  int fracY;
};

// Values at 14-bit scale, before the two lists are averaged.
using IntermediateView = PlaneView<int16_t>;
using ConstIntermediateView = PlaneView<const int16_t>;

// For blocks of one size in one plane.
template <Plane kPlane>
class Interpolator {
 public:
  static constexpr int kTaps = kPlane == Plane::kLuma ? kLumaTapCount : kChromaTapCount;
  // From a row back to its first tap.
  static constexpr int kRowsBefore = kTaps / 2 - 1;

  Interpolator(int width, int height) : width_(width), height_(height) {}

  void PredictUni(const RefBlock& ref, BlockView to) const;
  void PredictBi(const RefBlock& first, const RefBlock& second, BlockView to) const;

  // `ref` is not at an integer position.
  void PredictIntermediate(const RefBlock& ref, IntermediateView to) const;
  // Whether that result may have been cut to 16 bits. It then still serves a uni-prediction, but no average.
  bool HasSaturated(const RefBlock& ref, ConstIntermediateView prediction) const;

  // The horizontal pass over `rows` rows from `firstRow` on, and the vertical pass over its result from the first tap.
  void FilterRows(const RefBlock& ref, int firstRow, int rows, IntermediateView to) const {
    InterpFirstPass(ref.samples.Crop(-kBytesBefore, firstRow).data, ref.samples.pitch, to.data, to.pitch, ref.fracX,
                    width_, rows, kFirstPassTo14Bits, InterpDirection::kHorizontal, kKind);
  }
  void FilterColumns(ConstIntermediateView rows, int fracY, IntermediateView to) const {
    InterpSecondPass(rows.data, rows.pitch, to.data, to.pitch, fracY, width_, height_, kSecondPassTo14Bits,
                     InterpDirection::kVertical, kKind);
  }

 private:
  static constexpr InterpPlane kKind = kPlane == Plane::kLuma ? InterpPlane::kLuma : InterpPlane::kChroma;
  static constexpr int kBytesBefore = kRowsBefore * (kPlane == Plane::kLuma ? 1 : 2);

  // The only pass of a block with one fractional component.
  struct SinglePass {
    const uint8_t* firstTap;
    int frac;
    InterpDirection direction;
  };
  static SinglePass SinglePassOf(const RefBlock& ref);

  void PredictBiWide(const RefBlock& first, const RefBlock& second, BlockView to) const;

  int width_;
  int height_;
};

}  // namespace H265Enc
