/*
 * Makes luma and chroma predictions from reference blocks at fractional positions, for one or two
 * references. Integer positions are copied or averaged, a fraction in one direction takes one
 * filter pass, and fractions in both take a pass over the rows followed by one over the columns.
 * Bi-prediction averages 14-bit intermediates held in 16 bits, and repeats the block in 32 bits
 * when a value may have been cut off.
 */
#include "h265/src/ctu/inter/interpolation.h"

#include <algorithm>

#include "h265/src/ctu/block_ops.h"

namespace H265Enc {
namespace {

// Room for a block, or for the rows that its vertical pass needs.
struct Intermediate {
  static constexpr int kPitch = kMaxCtuSize;
  // The vertical filter reads taps - 1 rows more than the block has: 23 rows for a luma block 16
  // high.
  static constexpr int kRows = kMaxCtuSize + kLumaTapCount - 1;

  IntermediateView View() { return {values, kPitch, kMaxCtuSize, kRows}; }

  alignas(64) int16_t values[kPitch * kRows];
};

// One luma value at 14-bit scale, in 32 bits.
int WideLumaValue(const RefBlock& ref, int x, int y) {
  // By quarter-sample fraction. Each row adds up to 64, so a flat area of 255 gives 255 * 64 * 64
  // >> 6 = 16320.
  static constexpr int kWeights[4][kLumaTapCount] = {{0, 0, 0, 64, 0, 0, 0, 0},
                                                     {-1, 4, -10, 58, 17, -5, 1, 0},
                                                     {-1, 4, -11, 40, 40, -11, 4, -1},
                                                     {0, 1, -5, 17, 58, -10, 4, -1}};
  constexpr int kBefore = Interpolator<Plane::kLuma>::kRowsBefore;
  const ConstBlockView taps = ref.samples.Crop(x - kBefore, y - kBefore);
  int sum = 0;
  for (int row = 0; row < kLumaTapCount; ++row) {
    for (int column = 0; column < kLumaTapCount; ++column) {
      sum += kWeights[ref.fracY][row] * kWeights[ref.fracX][column] * taps.Row(row)[column];
    }
  }
  return sum >> 6;
}

}  // namespace

template <Plane kPlane>
auto Interpolator<kPlane>::SinglePassOf(const RefBlock& ref) -> SinglePass {
  // The filters start at their first tap, which lies left of the block for a horizontal pass and
  // above it for a vertical one.
  if (ref.fracY == 0) return {ref.samples.data - kBytesBefore, ref.fracX, InterpDirection::kHorizontal};
  return {ref.samples.Row(-kRowsBefore), ref.fracY, InterpDirection::kVertical};
}

template <Plane kPlane>
void Interpolator<kPlane>::PredictUni(const RefBlock& ref, BlockView to) const {
  if (ref.IsInteger()) return CopyBlock(ref.samples, to, width_, height_);
  const PredOutput output = PredOutput::Clip(to.data, to.pitch);
  if (ref.fracX == 0 || ref.fracY == 0) {
    const SinglePass pass = SinglePassOf(ref);
    InterpFirstPassStore(pass.firstTap, ref.samples.pitch, output, pass.frac, width_, height_, kFirstPassToSamples,
                         pass.direction, kKind);
  } else {
    Intermediate rows;
    // The rows start above the block, so the first row of the buffer is already the first tap of
    // the vertical pass.
    FilterRows(ref, -kRowsBefore, height_ + kTaps - 1, rows.View());
    InterpSecondPassStore(rows.values, rows.kPitch, output, ref.fracY, width_, height_, kSecondPassToSamples,
                          InterpDirection::kVertical, kKind);
  }
}

template <Plane kPlane>
void Interpolator<kPlane>::PredictIntermediate(const RefBlock& ref, IntermediateView to) const {
  if (ref.fracX == 0 || ref.fracY == 0) {
    const SinglePass pass = SinglePassOf(ref);
    InterpFirstPass(pass.firstTap, ref.samples.pitch, to.data, to.pitch, pass.frac, width_, height_, kFirstPassTo14Bits,
                    pass.direction, kKind);
  } else {
    Intermediate rows;
    FilterRows(ref, -kRowsBefore, height_ + kTaps - 1, rows.View());
    FilterColumns(rows.View(), ref.fracY, to);
  }
}

template <Plane kPlane>
void Interpolator<kPlane>::PredictBi(const RefBlock& first, const RefBlock& second, BlockView to) const {
  if (first.IsInteger()) {
    // Swapping puts the integer block second, which leaves one mixed case to handle below. The
    // swapped call cannot swap again, as its first block is fractional.
    if (!second.IsInteger()) return PredictBi(second, first, to);
    return AverageBlocks(first.samples, second.samples, to, width_, height_);
  }
  Intermediate a, b;
  PredictIntermediate(first, a.View());
  if (second.IsInteger()) {
    // Against an 8-bit sample a saturated value gives the same clipped result.
    return Kernels().PredAvgPix8u(a.values, a.kPitch, second.samples.data, second.samples.pitch, to.data, to.pitch,
                                  width_, height_);
  }
  PredictIntermediate(second, b.View());
  // This must be known before averaging. A value cut to 32767 can be offset by a negative one from
  // the other block, and the error then shows in the result.
  if (HasSaturated(first, a.View()) || HasSaturated(second, b.View())) return PredictBiWide(first, second, to);
  Kernels().PredAvg8u(a.values, a.kPitch, b.values, b.kPitch, to.data, to.pitch, width_, height_);
}

// Only the luma half-sample filter in both directions can pass 16 bits, on extreme black-and-white patterns.
template <Plane kPlane>
bool Interpolator<kPlane>::HasSaturated(const RefBlock& ref, ConstIntermediateView prediction) const {
  constexpr int kHalf = 2;
  if (kPlane != Plane::kLuma || ref.fracX != kHalf || ref.fracY != kHalf) return false;
  // The half-sample weights have a positive sum of 88 and a negative sum of 24, so the peak is 255
  // * (88 * 88 + 24 * 24) >> 6 = 33150. A true 32767 also takes the wide path, with the same
  // result.
  return MaxValue(prediction, width_, height_) == INT16_MAX;
}

template <Plane kPlane>
void Interpolator<kPlane>::PredictBiWide(const RefBlock& first, const RefBlock& second, BlockView to) const {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const int sum = WideLumaValue(first, x, y) + WideLumaValue(second, x, y);
      // 33150 and -16830 give (16320 + 64) >> 7 = 128. With the first cut to 32767 it would be
      // 125.
      to.Row(y)[x] = static_cast<uint8_t>(std::clamp((sum + 64) >> 7, 0, 255));
    }
  }
}

// The member templates are defined in this source file, so other sources can link only to the
// planes instantiated here.
template class Interpolator<Plane::kLuma>;
template class Interpolator<Plane::kChroma>;

}  // namespace H265Enc
