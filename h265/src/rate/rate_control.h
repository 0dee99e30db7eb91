// Rate control: chooses each frame's QP so that the stream follows its target rate and keeps within its buffer.
//
// The frame loop codes a frame with `GetQP`, reports it with `PostPackFrame` and follows the answer. The requests to
// code a frame again always end: a QP that was found too low is never tried again. One thread uses it at a time.
#pragma once

#include <cstdint>
#include <optional>

#include "h265/src/rate/leaky_bucket.h"
#include "zvx/encode.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

namespace H265Enc {

// The bits of `H265BRC::PostPackFrame`'s answer.
inline constexpr int kBrcAccepted = 0;
inline constexpr int kBrcTooLarge = 0x1;  // code the frame again
inline constexpr int kBrcTooSmall = 0x4;  // code the frame again
// Coding again is of no use. Drop a frame that is too large; pad one that is too small to the minimum size and report
// it once more, with the padding as overhead.
inline constexpr int kBrcQpExhausted = 0x10;

// Frame types are kFrameTypeI, kFrameTypeP and kFrameTypeB.
class H265BRC {
 public:
  // From completed settings. ZVX_E_INVALID_CONFIG without a target rate or a frame rate, or below 10 bits per frame.
  zvxStatusCode Init(const zvxVideoConfig& config);

  // 1 to 51.
  int GetQP(uint16_t frameType, int* chromaQp = nullptr) const;

  // `totalBits` is all that the frame added to the stream, and `overheadBits` the part of it that no QP changes:
  // parameter sets, slice headers and padding. `recode` is false for the first report of a frame only.
  int PostPackFrame(uint16_t frameType, int64_t totalBits, int64_t overheadBits, bool recode, int poc);

  // The limits for the frame last reported, in bits; 0 without a buffer. Either pointer may be null.
  void GetMinMaxFrameSize(int64_t* minBits, int64_t* maxBits) const;

 private:
  struct FrameQps {
    int i = 0;
    int p = 0;
    int b = 0;
  };

  struct Report {
    uint16_t type;
    int qp;
    int64_t totalBits;
    int64_t bits;  // without the overhead
    int poc;
  };

  void AbandonPendingFrame(int64_t totalBits);
  double OversizeLimit() const;
  double DriftLimit() const;
  void RaiseQpOfOversizedFrame(const Report& frame, double limit);
  void RestartAt(int qp);
  int AnswerBufferBreach(const Report& frame, bool tooLarge);
  void Accept(const Report& frame, bool afterRecode);
  bool IsLeftoverOfOldScene(const Report& frame) const;

  void UpdateQP(int64_t bits, int64_t totalBits, bool afterRecode);
  double Drift() const;
  int QpForRate() const;
  void GuardBuffer(int64_t bits, int64_t totalBits);

  // The configuration.
  int64_t targetRate_ = 0;   // bits per second
  double bitsPerFrame_ = 0;  // a whole number
  bool constantRate_ = false;
  int initialQp_ = 0;
  std::optional<LeakyBucket> bucket_;

  // The QPs.
  FrameQps qps_;
  int baseQp_ = 0;    // what the model proposes for the next I and P frames
  int anchorQp_ = 0;  // the P frames' QP at the last accepted frame that was not B

  // The frame being reported.
  bool recodePending_ = false;
  FrameQps qpsBeforeReport_;
  int64_t reportedBits_ = 0;
  int overflowQp_ = 0;  // the highest QP at which it was too large, or 0

  // The model of the frames so far.
  double surplusBits_ = 0;  // spent beyond the budget
  double inverseQpAverage_ = 0;
  double longAverageBits_ = 0;
  double shortAverageBits_ = 0;
  uint16_t lastType_ = kFrameTypeI;
  int lastQp_ = 0;
  double lastBits_ = 0;
  int64_t lastAnchorBits_ = 0;
  std::optional<int> recentSceneChangePoc_;
};

}  // namespace H265Enc
