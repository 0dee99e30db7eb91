/*
 * Finds one block's motion vector by repeated descent. Measured vectors become candidates whose
 * cost is a distortion plus a price for lying away from the predictor, and the cheapest SATD
 * candidate is kept in `best_`. The constructor measures the predictor, `Try` and
 * `SearchWholeSamples` may replace it, and `Refine` descends from the winner and returns it
 * without the price. Whole-sample descents rank by SAD, so their results are measured again by
 * SATD before they meet `best_`.
 */
#include "gpu/runtime/block_search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "h265/kernels/distortion_wrappers.h"
#include "h265/kernels/interp_wrappers.h"

namespace H265Enc::StandIn {
namespace {

// In quarter samples: (64 + 8) * 4 = 288. The extra 8 samples let a descent that starts near the
// edge of the range go on a little.
constexpr int kLongestComponent = (kSearchRange + 8) * kQuartersPerSample;
constexpr int kHalfSample = kQuartersPerSample / 2;

// The distortion that a doubling of a vector difference is worth: two bits, at a middling QP.
constexpr int kCostPerDoubling = 8;

// The filter's samples before the one being interpolated. With the eight luma taps of H.265 this
// is 3.
constexpr int kTapsBefore = kLumaTapCount / 2 - 1;

// At least one fraction is not 0.
void Interpolate(const uint8_t* samples, int pitch, int fracX, int fracY, const Block& block, const PredOutput& out) {
  using enum InterpDirection;
  constexpr InterpPlane kLuma = InterpPlane::kLuma;
  const int width = block.width, height = block.height;
  // One pass is enough here. The sum `fracX + fracY` is whichever fraction is not 0, and the start
  // moves back by rows for a vertical filter or by samples for a horizontal one.
  if (fracX == 0 || fracY == 0) {
    return InterpFirstPassStore(samples - kTapsBefore * (fracY ? pitch : 1), pitch, out, fracX + fracY, width, height,
                                kFirstPassToSamples, fracY ? kVertical : kHorizontal, kLuma);
  }
  // Room for the extra rows that the vertical filter reads: a block of height 16 needs 16 + 7 = 23
  // rows from the first pass.
  alignas(64) int16_t rows[kMaxBlockSize * (kMaxBlockSize + kLumaTapCount)];
  // Starts three rows up and three samples to the left, so that the first row stored is the first
  // that the second pass needs. Intermediate values keep 14 bits, and rounding to samples waits
  // for the second pass.
  InterpFirstPass(samples - kTapsBefore * (pitch + 1), pitch, rows, kMaxBlockSize, fracX, width,
                  height + kLumaTapCount - 1, kFirstPassTo14Bits, kHorizontal, kLuma);
  InterpSecondPassStore(rows, kMaxBlockSize, out, fracY, width, height, kSecondPassToSamples, kVertical, kLuma);
}

// The shift rounds down, also for negative components, which agrees with taking the fraction by `&
// 3`: -1 gives sample -1 and fraction 3, as -4 + 3 = -1.
const uint8_t* Displaced(const LumaPlane& plane, const Block& block, Vector vector) {
  return plane.At(block.x + (vector.x >> 2), block.y + (vector.y >> 2));
}

Vector NearestWholeSample(Vector vector) {
  // Halves go up: 5 becomes 4, 6 becomes 8, -2 becomes 0 and -3 becomes -4.
  const auto round = [](int component) { return (component + kHalfSample) & -kQuartersPerSample; };
  return Vector().Moved(round(vector.x), round(vector.y));
}

// The larger of the two component differences, so a limit on it describes a square.
int Distance(Vector a, Vector b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

}  // namespace

int FramePair::Satd(const Block& block, Vector vector) const {
  const uint8_t *const source = frame.At(block.x, block.y), *const samples = Displaced(reference, block, vector);
  const int fracX = vector.x & 3, fracY = vector.y & 3;
  // A whole-sample vector is measured directly on the reference, without a copy.
  if (fracX == 0 && fracY == 0) {
    return SatdBlock(source, frame.Pitch(), samples, reference.Pitch(), block.width, block.height);
  }
  alignas(64) uint8_t prediction[kMaxBlockSize * kMaxBlockSize];
  Interpolate(samples, reference.Pitch(), fracX, fracY, block, PredOutput::Clip(prediction, kMaxBlockSize));
  return SatdBlock(source, frame.Pitch(), prediction, kMaxBlockSize, block.width, block.height);
}

// `best_` is initialised by a measurement that reads `frames_`, `block_` and `predictor_`, so it
// must stay declared after them. The predictor's own price is 0.
BlockSearch::BlockSearch(const FramePair& frames, const Block& block, Vector predictor)
    : frames_(frames),
      block_(block),
      predictor_(predictor),
      sad_(SadKernelsForSize(block.width, block.height).pitched),
      best_(BySatd(predictor)) {}

BlockSearch& BlockSearch::Try(std::initializer_list<Vector> seeds) {
  for (auto seed = seeds.begin(); seed != seeds.end(); ++seed) {
    // The predictor was measured by the constructor, and a repeated seed at its first occurrence.
    if (*seed == predictor_ || std::find(seeds.begin(), seed, *seed) != seed) continue;
    best_ = std::ranges::min(best_, BySatd(*seed), {}, &Candidate::cost);
  }
  return *this;
}

BlockSearch& BlockSearch::SearchWholeSamples(Vector hint) {
  const auto descendFrom = [this](Vector start) {
    // The start has to be rounded first, because `BySad` ignores fractions. Steps of four quarters
    // then keep the descent on whole samples.
    return Descend(BySad(NearestWholeSample(start)), &BlockSearch::BySad, kSquare, kQuartersPerSample);
  };
  Candidate whole = descendFrom(best_.vector);
  // A hint within one sample of the first result would start on ground that the square pattern has
  // just covered.
  if (Distance(hint, whole.vector) > kQuartersPerSample) {
    whole = std::ranges::min(whole, descendFrom(hint), {}, &Candidate::cost);
  }
  // A whole-sample position can compete with a fractional one only after its own refinement.
  if (Distance(whole.vector, best_.vector) > kHalfSample) {
    // A result within half a sample of `best_` is dropped, since `Refine` explores that
    // neighbourhood anyway: with `best_` at (5, 0), a whole position of (4, 0) adds nothing.
    best_ = std::ranges::min(best_, DescendFractions(BySatd(whole.vector)), {}, &Candidate::cost);
  }
  return *this;
}

Match BlockSearch::Refine() {
  // Of the sizes in `kGpuBlocks`, 16x16 alone has this area. It gets the thorough
  // half-then-quarter descent; the other sizes take quarter steps in a diamond, which costs fewer
  // measurements.
  const bool isMacroblock = block_.width * block_.height == kMacroblockSize * kMacroblockSize;
  return isMacroblock ? DescendFractions(best_) : Descend(best_, &BlockSearch::BySatd, kDiamond, 1);
}

// Valid for whole-sample vectors only, as `Displaced` drops the fraction.
BlockSearch::Candidate BlockSearch::BySad(Vector vector) const {
  const auto& [frame, reference] = frames_;
  return Priced(vector, sad_(frame.At(block_.x, block_.y), Displaced(reference, block_, vector), frame.Pitch(),
                             reference.Pitch()));
}

BlockSearch::Candidate BlockSearch::BySatd(Vector vector) const { return Priced(vector, frames_.Satd(block_, vector)); }

BlockSearch::Candidate BlockSearch::Priced(Vector vector, int distortion) const {
  const auto doublings = [](int difference) {
    return static_cast<int>(std::bit_width<unsigned>(std::abs(difference)));
  };
  // The price grows with the bit width of each difference: 0 costs nothing, 1 costs one doubling,
  // 2 and 3 cost two, 4 to 7 cost three. A difference of (5, -1) adds 8 * (3 + 1) = 32.
  const int cost = kCostPerDoubling * (doublings(vector.x - predictor_.x) + doublings(vector.y - predictor_.y));
  return {{vector, distortion}, distortion + cost};
}

// Moves to the best of the pattern's points until its centre is best.
BlockSearch::Candidate BlockSearch::Descend(Candidate best, Measure measure, std::span<const Step> pattern,
                                            int stride) const {
  // Ties keep the earlier candidate, so each move strictly lowers the cost and the loop must end.
  // A distortion of 0 ends it at once.
  for (Vector previous = best.vector; best.distortion != 0;) {
    const Vector centre = best.vector;
    for (const Step& step : pattern) {
      const Vector moved = centre.Moved(stride * step.x, stride * step.y);
      // The previous centre has already lost to this one, so going back is pointless. The limit
      // applies to new points, not to the start.
      if (moved == previous || Distance(moved, {}) > kLongestComponent) continue;
      best = std::ranges::min(best, (this->*measure)(moved), {}, &Candidate::cost);
    }
    if (best.vector == centre) break;
    previous = centre;
  }
  return best;
}

BlockSearch::Candidate BlockSearch::DescendFractions(const Candidate& start) const {
  // Half-sample steps settle first, and the quarter-sample square then includes the diagonals
  // around that result.
  return Descend(Descend(start, &BlockSearch::BySatd, kDiamond, kHalfSample), &BlockSearch::BySatd, kSquare, 1);
}

}  // namespace H265Enc::StandIn
