// Sub-sample prediction of a block from one or two places in reference pictures (H.265 clause 8.5.3.3.3).
#pragma once

#include <cstdint>

#include "h265/src/ctu/samples.h"

namespace H265Enc {

// The place in a reference that a block is predicted from.
struct RefBlock {
  bool IsInteger() const { return (fracX | fracY) == 0; }

  ConstBlockView samples;  // at the integer position
  int fracX;
  int fracY;
};

// A prediction at 14-bit scale, before the two lists are averaged.
struct Intermediate {
  static constexpr int kPitch = kMaxCtuSize;

  alignas(64) int16_t values[kPitch * kMaxCtuSize];
};

// For blocks of one size in one plane.
template <Plane kPlane>
class Interpolator {
 public:
  Interpolator(int width, int height) : width_(width), height_(height) {}

  void PredictUni(const RefBlock& ref, BlockView to) const;
  void PredictBi(const RefBlock& first, const RefBlock& second, BlockView to) const;

 private:
  // `ref` is not at an integer position.
  void PredictIntermediate(const RefBlock& ref, Intermediate& to) const;
  bool HasSaturated(const RefBlock& ref, const Intermediate& prediction) const;
  void PredictBiWide(const RefBlock& first, const RefBlock& second, BlockView to) const;

  int width_;
  int height_;
};

}  // namespace H265Enc
