// Decides on the host's thread which submissions yield output. The encoder is given as many frames ahead as it needs
// for reordering, and they are paid back by the drain submissions at the end.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "zvx/status.h"

namespace H265Enc {

// Submissions are decided before their tasks run, so the count of waiting frames is a forecast. A task that fails, is
// aborted or is refused corrects it; otherwise frames would stay behind at the end.
class FrameHolding {
 public:
  // Looking ahead needs one frame more, and so holds even the first.
  FrameHolding(int gopRefDistance, bool lookAhead)
      : framesCodedAtOnce_(lookAhead ? 0 : 1), limit_(gopRefDistance - framesCodedAtOnce_) {}

  // ZVX_OK for a task with output, ZVX_E_NEED_MORE_INPUT_SUBMITTED for one that only takes the frame in.
  zvxStatusCode SubmitFrame() {
    if (++submitted_ <= framesCodedAtOnce_ || buffered_ >= limit_) return ZVX_OK;
    ++buffered_;
    return ZVX_E_NEED_MORE_INPUT_SUBMITTED;
  }

  // ZVX_OK, or ZVX_E_NEED_MORE_INPUT when there is neither a frame nor a failure left to hand out.
  zvxStatusCode SubmitDrain() {
    ++submitted_;
    if (buffered_ + (failure_ != ZVX_OK) <= 0) return ZVX_E_NEED_MORE_INPUT;
    --buffered_;
    return ZVX_OK;
  }

  // The rest may be called from any thread.

  void CorrectBuffered(int frames) { buffered_ += frames; }
  void WithdrawSubmission() { --submitted_; }
  uint32_t Buffered() const { return static_cast<uint32_t>(std::max(0, buffered_.load())); }

  // A held submission has no handle, so the next task with one reports its failure. The first failure is kept.
  void DeferFailure(zvxStatusCode status) {
    zvxStatusCode none = ZVX_OK;
    failure_.compare_exchange_strong(none, status);
  }
  zvxStatusCode TakeFailure() { return failure_.exchange(ZVX_OK); }

 private:
  const int framesCodedAtOnce_;
  const int limit_;
  std::atomic<int64_t> submitted_ = 0;
  std::atomic<int> buffered_ = 0;
  std::atomic<zvxStatusCode> failure_ = ZVX_OK;
};

}  // namespace H265Enc
