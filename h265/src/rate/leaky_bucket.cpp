#include "h265/src/rate/leaky_bucket.h"

#include <algorithm>

namespace H265Enc {
namespace {

// Keeps the fractions of a bit, which a decoder may round differently, away from both ends.
constexpr double kMarginBits = 2;

}  // namespace

LeakyBucket::LeakyBucket(int64_t capacity, int64_t initialFullness, double inflowPerFrame, bool variableRate)
    : capacity_(capacity),
      initialFullness_(initialFullness),
      inflowPerFrame_(inflowPerFrame),
      variableRate_(variableRate),
      beforeFrame_(static_cast<double>(initialFullness)),
      afterFrame_(beforeFrame_) {}

LeakyBucket::Fit LeakyBucket::TakeFrame(int64_t bits) {
  const bool tooLarge = beforeFrame_ - bits < kMarginBits;
  // A frame that stays too large is dropped and takes nothing out. Were the bucket drained for it, the intra frame that
  // has to follow a dropped one would never find room either.
  const double filled = beforeFrame_ - (tooLarge ? 0 : bits) + inflowPerFrame_;
  afterFrame_ = std::min(filled, capacity_ - 1.0);
  if (tooLarge) return Fit::kTooLarge;
  return filled > afterFrame_ && !variableRate_ ? Fit::kTooSmall : Fit::kFits;
}

int64_t LeakyBucket::MinFrameBits() const {
  if (variableRate_) return 0;
  return static_cast<int64_t>(std::max(beforeFrame_ + kMarginBits + inflowPerFrame_ - capacity_, 0.0));
}

}  // namespace H265Enc
