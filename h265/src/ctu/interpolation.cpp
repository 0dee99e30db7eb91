/*
 * Predicts a block from one or two reference places with the HEVC interpolation filters. A place
 * without fractions is copied, one fraction takes a single pass, and two take a horizontal pass
 * followed by a vertical one. Uni-prediction goes straight to 8-bit samples, while bi-prediction
 * averages two blocks at 14-bit scale. Where such a block may have saturated at 16 bits, the
 * average is worked out again in 32 bits.
 */
#include "h265/src/ctu/interpolation.h"

#include <algorithm>

#include "h265/kernels/interp_wrappers.h"
#include "h265/src/ctu/block_ops.h"

namespace H265Enc {
namespace {

template <Plane kPlane>
struct Filter {
  static constexpr bool kIsLuma = kPlane == Plane::kLuma;
  static constexpr InterpPlane kKind = kIsLuma ? InterpPlane::kLuma : InterpPlane::kChroma;
  static constexpr int kTaps = kIsLuma ? kLumaTapCount : kChromaTapCount;
  // From a sample back to its first tap.
  static constexpr int kRowsBefore = kTaps / 2 - 1;
  // A luma filter of 8 taps starts 3 rows or 3 bytes back. A chroma filter of 4 taps starts 1 row
  // back, but 2 bytes, as its samples lie two bytes apart.
  static constexpr int kBytesBefore = kRowsBefore * (kIsLuma ? 1 : 2);
};

// The only pass of a block with one fractional component.
struct SinglePass {
  const uint8_t* firstTap;
  int frac;
  InterpDirection direction;
};

// Exactly one fraction must be non-zero: with a zero vertical fraction the horizontal one is taken
// unseen.
template <Plane kPlane>
SinglePass SinglePassOf(const RefBlock& ref) {
  if (ref.fracY == 0) return {ref.samples.data - Filter<kPlane>::kBytesBefore, ref.fracX, InterpDirection::kHorizontal};
  return {ref.samples.Row(-Filter<kPlane>::kRowsBefore), ref.fracY, InterpDirection::kVertical};
}

// The horizontal pass of a block with two fractional components, over all rows that the vertical pass needs.
template <Plane kPlane>
struct FilteredRows {
  static constexpr int kPitch = kMaxCtuSize;

  FilteredRows(const RefBlock& ref, int width, int height) {
    using F = Filter<kPlane>;
    // For 16 luma rows this filters 16 + 7 = 23, from row -3 to row 19. The first stored row is
    // therefore the vertical filter's first tap, and the second pass can start at `values` itself.
    InterpFirstPass(ref.samples.At(-F::kBytesBefore, -F::kRowsBefore).data, ref.samples.pitch, values, kPitch,
                    ref.fracX, width, height + F::kTaps - 1, kFirstPassTo14Bits, InterpDirection::kHorizontal,
                    F::kKind);
  }

  // Sized for the luma filter, whose extra rows outnumber those of chroma.
  alignas(64) int16_t values[kPitch * (kMaxCtuSize + kLumaTapCount - 1)];
};

// One luma value at 14-bit scale, in 32 bits.
int WideLumaValue(const RefBlock& ref, int x, int y) {
  // Each row sums to 64. Fraction 0 puts all of it on the sample itself, so the same double loop
  // serves places with one fraction or none.
  static constexpr int kWeights[4][kLumaTapCount] = {{0, 0, 0, 64, 0, 0, 0, 0},
                                                     {-1, 4, -10, 58, 17, -5, 1, 0},
                                                     {-1, 4, -11, 40, 40, -11, 4, -1},
                                                     {0, 1, -5, 17, 58, -10, 4, -1}};
  constexpr int kBefore = Filter<Plane::kLuma>::kRowsBefore;
  const ConstBlockView taps = ref.samples.At(x - kBefore, y - kBefore);
  int sum = 0;
  for (int row = 0; row < kLumaTapCount; ++row) {
    for (int column = 0; column < kLumaTapCount; ++column) {
      sum += kWeights[ref.fracY][row] * kWeights[ref.fracX][column] * taps.Row(row)[column];
    }
  }
  // Both filters together scale by 64 * 64 = 4096, and the shift leaves 64: a flat area of 255
  // gives 16320.
  return sum >> 6;
}

}  // namespace

template <Plane kPlane>
void Interpolator<kPlane>::PredictUni(const RefBlock& ref, BlockView to) const {
  if (ref.IsInteger()) return CopyBlock(ref.samples, to, width_, height_);
  const PredOutput output = PredOutput::Clip(to.data, to.pitch);
  if (ref.fracX == 0 || ref.fracY == 0) {
    const SinglePass pass = SinglePassOf<kPlane>(ref);
    InterpFirstPassStore(pass.firstTap, ref.samples.pitch, output, pass.frac, width_, height_, kFirstPassToSamples,
                         pass.direction, Filter<kPlane>::kKind);
  } else {
    const FilteredRows<kPlane> rows(ref, width_, height_);
    InterpSecondPassStore(rows.values, rows.kPitch, output, ref.fracY, width_, height_, kSecondPassToSamples,
                          InterpDirection::kVertical, Filter<kPlane>::kKind);
  }
}

// A place without fractions has no branch of its own here; PredictBi deals with those before it
// calls this.
template <Plane kPlane>
void Interpolator<kPlane>::PredictIntermediate(const RefBlock& ref, Intermediate& to) const {
  if (ref.fracX == 0 || ref.fracY == 0) {
    const SinglePass pass = SinglePassOf<kPlane>(ref);
    InterpFirstPass(pass.firstTap, ref.samples.pitch, to.values, to.kPitch, pass.frac, width_, height_,
                    kFirstPassTo14Bits, pass.direction, Filter<kPlane>::kKind);
  } else {
    const FilteredRows<kPlane> rows(ref, width_, height_);
    InterpSecondPass(rows.values, rows.kPitch, to.values, to.kPitch, ref.fracY, width_, height_, kSecondPassTo14Bits,
                     InterpDirection::kVertical, Filter<kPlane>::kKind);
  }
}

template <Plane kPlane>
void Interpolator<kPlane>::PredictBi(const RefBlock& first, const RefBlock& second, BlockView to) const {
  if (first.IsInteger()) {
    // The swap happens at most once, since the new first place is fractional. Averaging does not
    // depend on the order.
    if (!second.IsInteger()) return PredictBi(second, first, to);
    return AverageBlocks(first.samples, second.samples, to, width_, height_);
  }
  Intermediate a, b;
  PredictIntermediate(first, a);
  if (second.IsInteger()) {
    // Against an 8-bit sample a saturated value gives the same clipped result.
    return Kernels().PredAvgPix8u(a.values, a.kPitch, second.samples.data, second.samples.pitch, to.data, to.pitch,
                                  width_, height_);
  }
  PredictIntermediate(second, b);
  // A clamped value can shift the average: 33150 with -16000 gives 134, but 32767 with -16000
  // gives 131.
  if (HasSaturated(first, a) || HasSaturated(second, b)) return PredictBiWide(first, second, to);
  Kernels().PredAvg8u(a.values, a.kPitch, b.values, b.kPitch, to.data, to.pitch, width_, height_);
}

// Only the luma half-sample filter in both directions can pass 16 bits, on extreme black-and-white patterns.
template <Plane kPlane>
bool Interpolator<kPlane>::HasSaturated(const RefBlock& ref, const Intermediate& prediction) const {
  constexpr int kHalf = 2;
  // A quarter filter with a half filter peaks at 7424 * 255 >> 6 = 29580, which still fits.
  if (kPlane != Plane::kLuma || ref.fracX != kHalf || ref.fracY != kHalf) return false;
  // Two half filters peak at 8320 * 255 >> 6 = 33150 but go no lower than -16830, so only the
  // upper limit needs a test. A true 32767 also counts, which costs time but not accuracy.
  return MaxValue({prediction.values, prediction.kPitch}, width_, height_) == INT16_MAX;
}

// Takes 64 products for each sample and reference, so it is kept for saturated blocks. Its weights
// are those of luma; chroma never gets here, because HasSaturated is false for it.
template <Plane kPlane>
void Interpolator<kPlane>::PredictBiWide(const RefBlock& first, const RefBlock& second, BlockView to) const {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const int sum = WideLumaValue(first, x, y) + WideLumaValue(second, x, y);
      // Each value carries a scale of 64, so the sum of two is divided by 128, with 64 added to
      // round.
      to.Row(y)[x] = static_cast<uint8_t>(std::clamp((sum + 64) >> 7, 0, 255));
    }
  }
}

// The member templates are defined in this source file, so both planes are instantiated here for
// other files to link against.
template class Interpolator<Plane::kLuma>;
template class Interpolator<Plane::kChroma>;

}  // namespace H265Enc
