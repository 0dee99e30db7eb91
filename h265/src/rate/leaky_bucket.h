// The model of the decoder's buffer: bits flow in at the maximum rate, and each frame leaves it at once.
#pragma once

#include <cstdint>

namespace H265Enc {

class LeakyBucket {
 public:
  enum class Fit { kFits, kTooLarge, kTooSmall };

  // All in bits. At a variable rate the inflow pauses while the bucket is full, so no frame is too small.
  LeakyBucket(int64_t capacity, int64_t initialFullness, double inflowPerFrame, bool variableRate);

  // Makes the last attempt final and turns to the next frame.
  void StartFrame() { beforeFrame_ = afterFrame_; }
  // One attempt at the current frame, in place of any earlier one.
  Fit TakeFrame(int64_t bits);

  // The sizes between which the current frame fits.
  int64_t MinFrameBits() const;
  int64_t MaxFrameBits() const { return static_cast<int64_t>(beforeFrame_ - 1); }

  int64_t Capacity() const { return capacity_; }
  int64_t InitialFullness() const { return initialFullness_; }
  double FullnessBeforeFrame() const { return beforeFrame_; }
  // With the inflow up to the next frame.
  double FullnessAfterFrame() const { return afterFrame_; }

 private:
  int64_t capacity_;
  int64_t initialFullness_;
  double inflowPerFrame_;
  bool variableRate_;
  double beforeFrame_;
  double afterFrame_;
};

}  // namespace H265Enc
