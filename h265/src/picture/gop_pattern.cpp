/*
 * Gives each input frame, in display order, its type, POC, time stamp and place in the pyramid.
 * `Next` must run exactly once per input frame: it decides the type from the counters that the
 * previous call left, and advances the P cycle and the input count only after copying them into
 * the result. The pyramid tables are worked out once, in the constructor, and looked up by
 * mini-GOP position.
 */
#include "h265/src/picture/gop_pattern.h"

#include <algorithm>

namespace H265Enc {
namespace {

constexpr uint64_t kUnsetTimeStamp = UINT64_MAX;
constexpr int kPCycleQpOffsets[] = {0, 2, 1, 2};

}  // namespace

PyramidTables::PyramidTables(int size) {
  for (int span = size, depth = 1; span > 1; span /= 2, ++depth) {
    for (int left = 0; left < size; left += span) {
      const int middle = left + span / 2, right = left + span;
      // A first half is coded right after the frame that ends it, a second half after all of the first.
      const bool firstHalf = left / span % 2 == 0;
      // Size 8 is coded in the order 8, 4, 2, 1, 3, 6, 5, 7. Position 6 has `left` 4 and `span` 4,
      // so its rank is 1 + 4 = 5, behind position 4 and the three frames of the first half. Wider
      // spans must come first, because their ranks are read here.
      rank[middle] = firstHalf ? rank[right] + 1 : rank[left] + span;
      prerequisite[rank[middle]] = rank[right];
      layer[middle] = depth;
    }
  }
}

GopPattern::GopPattern(const H265EncoderParams& params)
    : params_(params), pyramid_(params.bPyramid ? params.gopRefDist : 1) {}

FramePosition GopPattern::Next(uint64_t timeStamp) {
  FramePosition frame;
  DecideFrameType(frame);
  if (frame.idr) {
    periodBase_ = inputCount_;
    pCycle_ = 0;
  }
  frame.periodBase = periodBase_;
  frame.poc = static_cast<int>(inputCount_ - periodBase_);
  frame.timeStamp = lastTimeStamp_ = CompleteTimeStamp(timeStamp);
  frame.miniGopPos = miniGopPos_;
  frame.pCycle = pCycle_;
  if (miniGopPos_ == 0) pCycle_ = (pCycle_ + 1) % params_.pCycleLength;
  // A pyramid's size divides the GOP size, so an I frame never cuts one short.
  if (params_.bPyramid) {
    frame.pyramidRank = pyramid_.rank[miniGopPos_];
    frame.pyramidLayer = pyramid_.layer[miniGopPos_];
    frame.leadingRef = miniGopPos_ % 2 == 0;
  }
  ++inputCount_;
  return frame;
}

void GopPattern::MovePeriod(int64_t oldBase, int64_t newBase) {
  // An IDR frame that came in since then has set its own base, which must stay.
  if (periodBase_ == oldBase) periodBase_ = newBase;
}

void GopPattern::DecideFrameType(FramePosition& frame) {
  if (inputCount_ == 0 || gopPosition_ + 1 == params_.gopSize) {
    frame.type = kFrameTypeI;
    frame.idr = inputCount_ == 0 || gopsSinceIdr_ == params_.idrInterval;
    gopsSinceIdr_ = frame.idr ? 0 : gopsSinceIdr_ + 1;
    gopPosition_ = miniGopPos_ = 0;
    return;
  }
  ++gopPosition_;
  miniGopPos_ = (miniGopPos_ + 1) % params_.gopRefDist;
  const bool endsGop = gopPosition_ + 1 == params_.gopSize;
  frame.type = miniGopPos_ == 0 || (endsGop && MustEndGopWithP()) ? kFrameTypeP : kFrameTypeB;
}

bool GopPattern::MustEndGopWithP() const {
  return (params_.closedGop || gopsSinceIdr_ == params_.idrInterval) && !params_.bPyramid && !params_.fixedGopPattern;
}

uint64_t GopPattern::CompleteTimeStamp(uint64_t timeStamp) const {
  if (timeStamp != kUnsetTimeStamp) return timeStamp;
  if (inputCount_ == 0) return 0;
  const double duration = static_cast<double>(params_.frameRateDen) / params_.frameRateNum * kTimeStampRate;
  const double next = static_cast<double>(lastTimeStamp_) + duration;
  // Converting a double beyond the integer's range is undefined, hence the test before the cast.
  return next < static_cast<double>(UINT64_MAX) ? static_cast<uint64_t>(next) : UINT64_MAX;
}

bool BecomesReference(const H265EncoderParams& params, const FramePosition& frame) {
  return frame.IsB() ? frame.leadingRef : params.gopSize != 1;
}

int ConstantFrameQp(const H265EncoderParams& params, const FramePosition& frame) {
  int qp = params.qpI;
  // Over a cycle of four, `qpP` 30 gives 30, 32, 31, 32. `pCycle` must stay below the table's four
  // entries.
  if (frame.type == kFrameTypeP) qp = params.qpP + kPCycleQpOffsets[frame.pCycle];
  if (frame.type == kFrameTypeB) qp = params.qpB + frame.pyramidLayer;
  return std::clamp(qp, 0, kMaxQp);
}

}  // namespace H265Enc
