#include "h265/src/rate/rate_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "h265/src/params/chroma_qp.h"
#include "h265/src/params/config_fields.h"
#include "h265/src/params/encoder_params.h"

namespace H265Enc {
namespace {

constexpr int kMinQp = 1;
constexpr double kMinInverseQp = 1.0 / kMaxQp;

// No frame comes near this size, and sums of a few such values are still exact.
constexpr double kMaxBitsPerFrame = 1e15;
constexpr int kRateGranularity = 64;
constexpr int kBufferGranularity = 128;
// Stands in for the fullness where there is no buffer.
constexpr double kUnlimitedFullness = 1e12;

// The windows of the running averages, in frames.
constexpr int kLongWindow = 100;
constexpr int kShortWindow = 5;
constexpr int kMinDriftWindow = 10;
constexpr int kWindowAfterRaisedQp = 16;
constexpr int kWindowAfterLoweredQp = 25;

// The QP at which the quantiser step is 1, and the QPs that double it.
constexpr int kQpOfUnitStep = 4;
constexpr double kQpPerOctave = 6;

// The first QP follows a power law in the luma samples per bit: the scale times 10 to the power of (log10 of the
// samples per bit times the slope over its divisor, plus the offset). The slope stays a quotient: 0.32 written out
// would round differently.
constexpr double kInitialQpScale = 5.0 / 6;
constexpr double kInitialQpSlope = 0.56;
constexpr double kInitialQpSlopeDivisor = 1.75;
constexpr double kInitialQpLog10Offset = 1.19;

// A B frame's QP is about a tenth above the mean of its anchors' QPs, plus one: their sum times 563 / 1024 (1.1 / 2).
constexpr int kBQpPerAnchorSum = 563;
constexpr int kBQpPerAnchorSumShift = 10;
constexpr int kBQpOffset = 1;

// How far one frame moves the QP towards the one that the model wants: `step` from `distance` on, and otherwise one
// step or none. About half the way, and at most three steps.
constexpr struct {
  int distance;
  int step;
} kQpMoves[] = {{5, 3}, {3, 2}};

// The largest frame, in bits, is this share of the buffer's fullness plus this share of a usual frame, and between
// one and kMaxUsualFramesInOne usual frames.
constexpr double kOversizeShareOfFullness = 5.0 / 18;
constexpr double kOversizeShareOfUsualFrame = 5.0 / 9;
constexpr double kMaxUsualFramesInOne = 10;

// The most that the last few frames may take on average: this share of the buffer's fullness plus this share of the
// long average.
constexpr double kDriftShareOfFullness = 1.0 / 9;
constexpr double kDriftShareOfAverage = 8.0 / 9;

// A frame that is coded again aims this far below the limit that it broke.
constexpr double kHeadroom = 0.8;
// A frame this many times as complex as the last one starts a new scene.
constexpr double kSceneChangeRatio = 20;

// A frame coded after a scene change but shown before it is a leftover of the old scene when the new scene's anchor
// took more than this many times its bits, and it takes less than this many long averages.
constexpr int64_t kLeftoverAnchorRatio = 18;
constexpr double kLeftoverMaxOfAverage = 1.5;

struct Share {
  int64_t numerator;
  int64_t denominator;
};

int64_t Of(Share share, int64_t bits) { return bits * share.numerator / share.denominator; }

// A frame that breaks the buffer aims this far inside its limits.
constexpr Share kAimBelowMaxFrame{3, 4};
constexpr Share kAimAboveMinFrame{5, 4};

// At a constant rate a buffer starts with this share of its capacity.
constexpr Share kInitialShareAtConstantRate{1, 2};

// The level to which rate control brings the buffer back: this share of it, or this many seconds at the target rate
// if less, but never below where it started.
constexpr Share kRestingShareOfBuffer{1, 2};
constexpr int64_t kRestingSeconds = 2;

// With a buffer, drift is won back over this many frames per frame that the buffer holds, within the windows above.
constexpr int kDriftWindowsPerBufferedFrame = 3;

// The buffer is low below this share of its capacity or this many frames, whichever is less; a low buffer that still
// falls multiplies the quantiser step by the square root of the push times the low level over the fullness.
constexpr double kLowShareOfBuffer = 3.0 / 16;
constexpr double kLowBufferFrames = 12;
constexpr double kLowBufferPush = 1.3;

int ClampQp(int qp) { return std::clamp(qp, kMinQp, kMaxQp); }

double QuantiserStep(int qp) { return std::exp2((qp - kQpOfUnitStep) / kQpPerOctave); }

// The QP whose quantiser step is `factor` times that of `qp`; at least one `direction` away from it, limits permitting.
int ScaleQp(int qp, double factor, int direction = 1) {
  const int scaled = static_cast<int>(qp + kQpPerOctave * std::log2(factor));
  return ClampQp(scaled == qp ? qp + direction : scaled);
}

int QpBetween(int earlier, int later) {
  return ClampQp(((earlier + later) * kBQpPerAnchorSum >> kBQpPerAnchorSumShift) + kBQpOffset);
}

int InitialQp(const zvxFrameFormat& format, double frameRate, int64_t targetRate) {
  const double samplesPerBit = format.width * format.height * frameRate / targetRate;
  const double exponent = std::log10(samplesPerBit) * kInitialQpSlope / kInitialQpSlopeDivisor + kInitialQpLog10Offset;
  const double qp = kInitialQpScale * std::pow(10, exponent);
  return ClampQp(static_cast<int>(qp + 0.5));
}

int StepTowards(int qp, int wanted) {
  const int distance = wanted - qp;
  for (const auto move : kQpMoves) {
    if (std::abs(distance) >= move.distance) return qp + (distance > 0 ? move.step : -move.step);
  }
  return qp + std::clamp(distance, -1, 1);
}

void MoveAverage(double& average, double value, int window) { average += (value - average) / window; }

auto& QpOfType(auto& qps, uint16_t frameType) {
  if (frameType == kFrameTypeI) return qps.i;
  return frameType == kFrameTypeB ? qps.b : qps.p;
}

int64_t Thousands(const zvxCodecConfig& codec, uint16_t field) {
  return static_cast<int64_t>(RateMultiplier(codec)) * field * 1000;
}

LeakyBucket MakeBucket(const zvxCodecConfig& codec, double frameRate, int64_t bitsPerFrame) {
  const bool variableRate = codec.rateControlMethod == kRateControlVbr;
  const int64_t maxRate = Thousands(codec, variableRate ? std::max(codec.maxKbps, codec.targetKbps) : codec.targetKbps);
  const double inflow = std::min((maxRate - maxRate % kRateGranularity) / frameRate, kMaxBitsPerFrame);

  int64_t capacity = std::max(kBitsPerByte * Thousands(codec, codec.bufferSizeKB), kMinBufferFrames * bitsPerFrame);
  capacity -= capacity % kBufferGranularity;

  int64_t fullness = variableRate ? capacity : Of(kInitialShareAtConstantRate, capacity);
  if (codec.initialDelayKB != 0) {
    fullness = kBitsPerByte * std::max(Thousands(codec, codec.initialDelayKB), bitsPerFrame / kBitsPerByte);
  }
  return {capacity, std::min(fullness, capacity), inflow, variableRate};
}

}  // namespace

zvxStatusCode H265BRC::Init(const zvxVideoConfig& config) {
  *this = {};
  const zvxCodecConfig& codec = config.codec;
  if (codec.format.frameRateNumerator == 0 || codec.format.frameRateDenominator == 0) return ZVX_E_INVALID_CONFIG;
  const double frameRate = static_cast<double>(codec.format.frameRateNumerator) / codec.format.frameRateDenominator;
  targetRate_ = Thousands(codec, codec.targetKbps);
  bitsPerFrame_ = std::min(BitsPerFrame(static_cast<double>(targetRate_), codec.format), kMaxBitsPerFrame);
  if (bitsPerFrame_ < kMinBitsPerFrame) return ZVX_E_INVALID_CONFIG;

  constantRate_ = codec.rateControlMethod != kRateControlVbr;
  if (codec.bufferSizeKB != 0) bucket_ = MakeBucket(codec, frameRate, static_cast<int64_t>(bitsPerFrame_));
  initialQp_ = InitialQp(codec.format, frameRate, targetRate_);
  RestartAt(initialQp_);
  lastQp_ = initialQp_;
  lastBits_ = bitsPerFrame_;
  return ZVX_OK;
}

int H265BRC::GetQP(uint16_t frameType, int* chromaQp) const {
  const int qp = QpOfType(qps_, frameType);
  if (chromaQp) *chromaQp = ChromaQp(qp);
  return qp;
}

void H265BRC::GetMinMaxFrameSize(int64_t* minBits, int64_t* maxBits) const {
  if (minBits) *minBits = bucket_ ? bucket_->MinFrameBits() : 0;
  if (maxBits) *maxBits = bucket_ ? bucket_->MaxFrameBits() : 0;
}

int H265BRC::PostPackFrame(uint16_t frameType, int64_t totalBits, int64_t overheadBits, bool recode, int poc) {
  if (!recode) {
    if (recodePending_) AbandonPendingFrame(totalBits);
    if (bucket_) bucket_->StartFrame();
    overflowQp_ = 0;
  }
  const Report frame{frameType, GetQP(frameType), totalBits, std::max<int64_t>(totalBits - overheadBits, 1), poc};
  qpsBeforeReport_ = qps_;
  reportedBits_ = frame.bits;
  if (recentSceneChangePoc_ && !recodePending_ && poc > *recentSceneChangePoc_ + 1) recentSceneChangePoc_.reset();

  const bool afterRecode = std::exchange(recodePending_, true);
  const LeakyBucket::Fit fit = bucket_ ? bucket_->TakeFrame(totalBits) : LeakyBucket::Fit::kFits;
  double shortAverage = shortAverageBits_;
  MoveAverage(shortAverage, frame.bits, kShortWindow);

  if (const double limit = OversizeLimit(); frame.bits > limit && frame.qp < kMaxQp) {
    RaiseQpOfOversizedFrame(frame, limit);
    return kBrcTooLarge;
  }
  if (const double limit = DriftLimit(); shortAverage > limit && !recode && frame.qp < kMaxQp) {
    RestartAt(ScaleQp(frame.qp, shortAverage / (kHeadroom * limit)));
    return kBrcTooLarge;
  }
  if (fit != LeakyBucket::Fit::kFits) return AnswerBufferBreach(frame, fit == LeakyBucket::Fit::kTooLarge);

  shortAverageBits_ = shortAverage;
  recodePending_ = false;
  Accept(frame, afterRecode);
  return kBrcAccepted;
}

// The last frame was to be coded again, and was dropped instead.
void H265BRC::AbandonPendingFrame(int64_t totalBits) {
  qps_ = qpsBeforeReport_;
  longAverageBits_ = bitsPerFrame_;
  inverseQpAverage_ = 1.0 / initialQp_;
  UpdateQP(reportedBits_, totalBits, /*afterRecode=*/true);
}

// One frame may take between one and ten usual frames, by the room in the buffer.
double H265BRC::OversizeLimit() const {
  const double fullness = bucket_ ? bucket_->FullnessBeforeFrame() : kUnlimitedFullness;
  const double usual = std::max(bitsPerFrame_, longAverageBits_);
  const double share = kOversizeShareOfFullness * fullness + kOversizeShareOfUsualFrame * usual;
  return std::clamp(share, usual, kMaxUsualFramesInOne * usual);
}

// The most that the last few frames may take on average.
double H265BRC::DriftLimit() const {
  const double fullness = bucket_ ? bucket_->FullnessBeforeFrame() : kUnlimitedFullness;
  return kDriftShareOfFullness * fullness + kDriftShareOfAverage * longAverageBits_;
}

void H265BRC::RaiseQpOfOversizedFrame(const Report& frame, double limit) {
  // Without this, a frame too small at the new QP would come back to this one, and so on for ever.
  overflowQp_ = frame.qp;
  const int qp = ScaleQp(frame.qp, frame.bits / (kHeadroom * limit));
  const bool isB = frame.type == kFrameTypeB;
  const double complexityRatio =
      std::sqrt(QuantiserStep(frame.qp)) * frame.bits / (lastBits_ * std::sqrt(QuantiserStep(lastQp_)));
  if (complexityRatio > kSceneChangeRatio) {
    RestartAt(qp);
    if (!isB) recentSceneChangePoc_ = frame.poc;
  } else {
    baseQp_ = qp;
    qps_ = {qp, qp, isB ? qp : QpBetween(anchorQp_, qp)};
  }
}

// Forgets the averages, and takes `qp` as the one that meets the target.
void H265BRC::RestartAt(int qp) {
  qps_ = {qp, qp, qp};
  baseQp_ = qp;
  anchorQp_ = qp;
  inverseQpAverage_ = 1.0 / qp;
  longAverageBits_ = bitsPerFrame_;
  shortAverageBits_ = bitsPerFrame_;
}

int H265BRC::AnswerBufferBreach(const Report& frame, bool tooLarge) {
  const int answer = tooLarge ? kBrcTooLarge : kBrcTooSmall;
  const int64_t aim =
      tooLarge ? Of(kAimBelowMaxFrame, bucket_->MaxFrameBits()) : Of(kAimAboveMinFrame, bucket_->MinFrameBits());
  const int64_t aimBits = aim - (frame.totalBits - frame.bits);
  if (aimBits <= 0) return answer | kBrcQpExhausted;

  if (tooLarge) overflowQp_ = frame.qp;
  int qp = ScaleQp(frame.qp, static_cast<double>(frame.bits) / aimBits, tooLarge ? 1 : -1);
  qp = ClampQp(std::max(qp, overflowQp_ + 1));
  if (qp == frame.qp) return answer | kBrcQpExhausted;
  QpOfType(qps_, frame.type) = qp;
  return answer;
}

void H265BRC::Accept(const Report& frame, bool afterRecode) {
  lastType_ = frame.type;
  const double inverseQp = 1.0 / frame.qp;
  const int windowAfterRecode = inverseQpAverage_ > inverseQp ? kWindowAfterRaisedQp : kWindowAfterLoweredQp;
  MoveAverage(inverseQpAverage_, inverseQp, afterRecode ? windowAfterRecode : kLongWindow);
  if (IsLeftoverOfOldScene(frame)) return;

  lastQp_ = frame.qp;
  lastBits_ = static_cast<double>(frame.bits);
  UpdateQP(frame.bits, frame.totalBits, afterRecode);
  if (frame.type != kFrameTypeB) {
    anchorQp_ = qps_.p;
    lastAnchorBits_ = frame.bits;
  }
  qps_.i = baseQp_;
  qps_.p = baseQp_;
}

// A small frame from before a scene change, coded after it, says nothing about the frames to come.
bool H265BRC::IsLeftoverOfOldScene(const Report& frame) const {
  return recentSceneChangePoc_ && frame.poc < *recentSceneChangePoc_ &&
         lastAnchorBits_ > kLeftoverAnchorRatio * frame.bits && frame.bits < kLeftoverMaxOfAverage * longAverageBits_;
}

void H265BRC::UpdateQP(int64_t bits, int64_t totalBits, bool afterRecode) {
  surplusBits_ += totalBits - bitsPerFrame_;
  if (lastType_ != kFrameTypeI || constantRate_ || afterRecode) MoveAverage(longAverageBits_, bits, kLongWindow);
  const int minQpB = afterRecode ? GetQP(lastType_) : kMinQp;
  qps_.b = std::max(QpBetween(qps_.p, anchorQp_), minQpB);
  baseQp_ = StepTowards(baseQp_, QpForRate());
  if (bucket_) GuardBuffer(bits, totalBits);
}

// The bits to win back: those spent beyond the budget, or those that the buffer lacks from its resting level.
double H265BRC::Drift() const {
  if (!bucket_) return surplusBits_;
  const int64_t restingLevel =
      std::max(std::min(Of(kRestingShareOfBuffer, bucket_->Capacity()), kRestingSeconds * targetRate_),
               bucket_->InitialFullness());
  return std::max(surplusBits_, restingLevel - std::trunc(bucket_->FullnessAfterFrame()));
}

// The QP at which the average frame meets the target, moved so as to win the drift back within a window of frames.
int H265BRC::QpForRate() const {
  const double drift = Drift();
  double window = kLongWindow;
  if (bucket_ && drift > 0) {
    const double bufferedFrames = std::trunc(bucket_->FullnessAfterFrame() / bitsPerFrame_);
    window = std::clamp<double>(kDriftWindowsPerBufferedFrame * bufferedFrames, kMinDriftWindow, kLongWindow);
  }
  const double sizeRatio = bitsPerFrame_ / longAverageBits_;
  double inverseQp = inverseQpAverage_ * (sizeRatio * sizeRatio);
  inverseQp += (kMinInverseQp - inverseQp) * std::clamp(drift / window / bitsPerFrame_, -1.0, 1.0);
  return static_cast<int>(1 / std::clamp(inverseQp, kMinInverseQp, 1.0) + 0.5);
}

// Raises the QP at once when the buffer could not take such a frame again, or is low and still falling.
void H265BRC::GuardBuffer(int64_t bits, int64_t totalBits) {
  const double fullness = bucket_->FullnessAfterFrame();
  const double lowLevel = std::min(kLowShareOfBuffer * bucket_->Capacity(), kLowBufferFrames * bitsPerFrame_);
  double factor = bits > fullness && lastType_ != kFrameTypeI ? bits / fullness : 1;
  if (fullness < lowLevel && totalBits > bitsPerFrame_) factor *= std::sqrt(kLowBufferPush * lowLevel / fullness);
  if (factor <= 1) return;
  baseQp_ = ScaleQp(baseQp_, factor);
  qps_.b = QpBetween(baseQp_, baseQp_);
}

}  // namespace H265Enc
