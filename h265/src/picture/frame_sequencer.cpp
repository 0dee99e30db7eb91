#include "h265/src/picture/frame_sequencer.h"

#include <array>

namespace H265Enc {

FrameSequencer::FrameSequencer(const H265EncoderParams& params, const H265SPS& sps)
    : params_(params), pocLsbHalfRange_(sps.PocLsbHalfRange()), pattern_(params) {}

H265Frame& FrameSequencer::FindFreeFrame() { return free_.empty() ? free_.emplace_back() : free_.back(); }

void FrameSequencer::InsertInputFrame(H265Frame& frame, uint64_t timeStamp) {
  const bool followsWaitingB = LastInputIsWaitingB();
  static_cast<FramePosition&>(frame) = pattern_.Next(timeStamp);
  if (frame.idr && followsWaitingB) CloseMiniGop();
  waiting_.MoveIn(free_, frame);
  draining_ = false;
  if (restartPending_) RestartWithIdr();
}

void FrameSequencer::Drain() {
  if (LastInputIsWaitingB()) CloseMiniGop();
  draining_ = true;
}

H265Frame* FrameSequencer::SelectNextToEncode(const H265FrameList& dpb) {
  // The first I or P frame competes with the first B frame, in pyramid order, that has its later reference.
  H265Frame* anchor = nullptr;
  H265Frame* readyB = nullptr;
  for (H265Frame& frame : waiting_) {
    if (!frame.IsB() && !anchor) anchor = &frame;
    if (IsReadyB(frame, dpb) && (!readyB || frame.pyramidRank < readyB->pyramidRank)) readyB = &frame;
  }
  if (anchor && readyB) return anchor->DisplayIndex() < readyB->DisplayIndex() ? anchor : readyB;
  if (anchor || readyB) return anchor ? anchor : readyB;
  // What is left at the end are B frames of a fixed pattern, which make do with earlier references.
  return draining_ && !waiting_.empty() ? &waiting_.front() : nullptr;
}

void FrameSequencer::Begin(H265Frame& frame) {
  dpb_.MoveIn(waiting_, frame);
  if (!frame.idr) return;
  dpb_.ClearRpsMarks();
  dpb_.DropUnmarkedRefs();
  // The B frames that still wait from before become its leading pictures.
  for (H265Frame& other : waiting_) {
    if (other.periodBase < frame.periodBase) other.MoveToPeriod(frame.periodBase);
  }
}

void FrameSequencer::Complete(H265Frame& frame) {
  frame.encoded = true;
  frame.shortTermRef = BecomesReference(params_, frame);
  lastCodedPoc_ = frame.poc;
  RecycleUnusedFrames();
}

void FrameSequencer::Abandon(H265Frame& frame) {
  if (BecomesReference(params_, frame)) {
    for (H265Frame& other : waiting_) {
      if (other.IsB() && other.DisplayIndex() < frame.DisplayIndex()) other.type = kFrameTypeP;
    }
  }
  // The gap must not grow so wide that a decoder loses count of the POC.
  const int longestNextStep = frame.poc + params_.gopRefDist - lastCodedPoc_;
  if (frame.idr || longestNextStep + params_.gopRefDist >= pocLsbHalfRange_) RestartWithIdr();
  frame.encoded = true;
  frame.DropReferenceMarks();
  RecycleUnusedFrames();
}

bool FrameSequencer::LastInputIsWaitingB() const {
  return !waiting_.empty() && waiting_.back().IsB() && waiting_.back().DisplayIndex() + 1 == pattern_.InputCount();
}

bool FrameSequencer::IsReadyB(const H265Frame& frame, const H265FrameList& dpb) const {
  return frame.IsB() && dpb.CountRefsAfterPoc(frame) >= params_.requiredFutureRefs;
}

// The anchor that the last waiting B frames expect will not come.
void FrameSequencer::CloseMiniGop() {
  if (params_.bPyramid) {
    RepairPyramid();
  } else if (!params_.fixedGopPattern) {
    waiting_.back().type = kFrameTypeP;
  }
}

// A B frame stays one only when its later reference is coded already, or is itself among the waiting B frames.
void FrameSequencer::RepairPyramid() {
  const auto lacksReference = [this](const H265Frame& frame) { return frame.IsB() && !IsReadyB(frame, dpb_); };
  std::array<bool, kMaxGopRefDist> rankWaits{};
  for (const H265Frame& frame : waiting_) {
    if (lacksReference(frame)) rankWaits[frame.pyramidRank] = true;
  }
  for (H265Frame& frame : waiting_) {
    if (lacksReference(frame) && !rankWaits[pattern_.Pyramid().prerequisite[frame.pyramidRank]]) {
      frame.type = kFrameTypeP;
    }
  }
}

// The earliest waiting frame, or else the next input, starts a new IDR period.
void FrameSequencer::RestartWithIdr() {
  restartPending_ = waiting_.empty();
  if (restartPending_) return;
  H265Frame& first = waiting_.front();
  first.type = kFrameTypeI;
  first.idr = true;
  const int64_t oldBase = first.periodBase, newBase = first.DisplayIndex();
  for (H265Frame& frame : waiting_) {
    if (frame.periodBase == oldBase) frame.MoveToPeriod(newBase);
  }
  pattern_.MovePeriod(oldBase, newBase);
}

void FrameSequencer::RecycleUnusedFrames() {
  for (auto next = dpb_.begin(); next != dpb_.end();) {
    const auto frame = next++;
    if (frame->encoded && !frame->IsReference()) free_.splice(free_.end(), dpb_, frame);
  }
}

}  // namespace H265Enc
