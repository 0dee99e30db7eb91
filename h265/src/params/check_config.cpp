#include "h265/src/params/check_config.h"

#include <algorithm>

#include "h265/src/params/config_fields.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/levels.h"
#include "h265/src/params/option_table.h"
#include "shared/src/config_checks.h"

namespace H265Enc {
namespace {

constexpr int kMaxWidth = 8192;
constexpr int kMaxHeight = 4320;
constexpr uint64_t kMaxFramesPerSecond = 120;

// The most that a 16-bit rate field and the 16-bit multiplier express together.
constexpr uint64_t kMaxScaledRate = uint64_t{UINT16_MAX} * UINT16_MAX;

// NV12 and 4:2:0 are set together or not at all.
void CheckColourFormat(zvxFrameFormat& format, Findings& findings) {
  const bool unset = format.fourCC == 0 && format.chromaFormat == 0;
  const bool nv12 = format.fourCC == kFourCCNv12 && format.chromaFormat == kChromaFormat420;
  if (!unset && !nv12) findings.Refuse(format.fourCC, format.chromaFormat);
}

void CheckFrameSize(uint16_t& size, int maximum, Findings& findings) {
  if (size % kFrameSizeAlignment != 0 || size > maximum) findings.Refuse(size);
}

// One direction of the crop. A crop size of 0 means up to the edge of the frame. A size beyond the frame is refused on
// its own, and the offset is judged by the size that remains.
void CheckCrop(uint16_t& offset, uint16_t& size, int frameSize, Findings& findings) {
  if (frameSize != 0 && size > frameSize) findings.Refuse(size);
  if (offset + size > frameSize) findings.Refuse(offset);

  // 4:2:0 chroma allows only even edges, so both move inwards.
  const int begin = (offset + 1) & ~1;
  const int end = (offset + size) & ~1;
  if (size != 0) {
    findings.Correct(size, std::max(end - begin, 0));
    if (size == 0) findings.Refuse(size);
  }
  if (begin != 0 && begin >= frameSize) {
    findings.Refuse(offset);
  } else {
    findings.Correct(offset, begin);
  }
}

void CheckFrameRate(uint32_t& numerator, uint32_t& denominator, Findings& findings) {
  if (!IsWholeOrUnset(numerator, denominator) || numerator > kMaxFramesPerSecond * denominator) {
    findings.Refuse(numerator, denominator);
  }
}

void CheckAspectRatio(uint16_t& width, uint16_t& height, Findings& findings) {
  if (!IsWholeOrUnset(width, height)) findings.Refuse(width, height);
}

void CheckFormat(zvxFrameFormat& format, Findings& findings) {
  CheckColourFormat(format, findings);
  CheckCrop(format.cropX, format.cropWidth, format.width, findings);
  CheckCrop(format.cropY, format.cropHeight, format.height, findings);
  CheckFrameSize(format.width, kMaxWidth, findings);
  CheckFrameSize(format.height, kMaxHeight, findings);
  CheckFrameRate(format.frameRateNumerator, format.frameRateDenominator, findings);
  CheckAspectRatio(format.aspectRatioWidth, format.aspectRatioHeight, findings);
  if (format.pictureStructure > kPictureStructureProgressive) findings.Refuse(format.pictureStructure);
}

void CheckIoPattern(uint16_t& pattern, Findings& findings) {
  if (pattern & kIoSystemMemoryInput) {
    findings.Correct(pattern, kIoSystemMemoryInput);
  } else if (pattern & kIoVideoMemoryInput) {
    findings.Correct(pattern, kIoVideoMemoryInput);
  } else if (pattern != 0 && pattern != kIoOpaqueInput) {
    findings.Refuse(pattern);
  }
}

// Judged by the fields as the host gave them, but with a buffer above every level's lowered, as the rates' check lowers
// it.
void CheckLevel(zvxCodecConfig& codec, int log2CtuSize, Findings& findings) {
  if (codec.level == 0) return;
  zvxCodecConfig judged = codec;
  judged.bufferSizeKB =
      static_cast<uint16_t>(std::min<uint64_t>(codec.bufferSizeKB, kMaxLevelBufferKB / RateMultiplier(codec)));
  findings.Correct(codec.level, SelectLevelTier(judged, log2CtuSize));
  if (codec.level == 0) findings.Refuse(codec.level);
}

void CheckGop(zvxCodecConfig& codec, Findings& findings) {
  if (codec.gopRefDistance > kMaxGopRefDist) findings.Correct(codec.gopRefDistance, kMaxGopRefDist);
  if (codec.gopFlags & ~(kGopClosed | kGopFixedPattern)) findings.Refuse(codec.gopFlags);
  if (codec.refFrameCount > kMaxRefFrames) findings.Correct(codec.refFrameCount, kMaxRefFrames);
  if (codec.encodedOrder != 0) findings.Refuse(codec.encodedOrder);
}

// Compression stays within a thousand to one, the buffer holds two frames and the initial delay one, which is what
// rate control starts with.
void RaiseToMinimumRates(Rates& rates, const zvxFrameFormat& format, Findings& findings) {
  if (format.width == 0 || format.height == 0 || format.frameRateDenominator == 0 || rates.target == 0) return;
  const auto raise = [&](uint64_t& value, uint64_t minimum) {
    if (value != 0 && value < minimum) findings.Correct(value, std::min(minimum, kMaxScaledRate));
  };
  const double rawBitRate =
      12.0 * format.width * format.height * format.frameRateNumerator / format.frameRateDenominator;
  raise(rates.target, static_cast<uint64_t>(rawBitRate / 1000 / 1000));
  raise(rates.bufferSize, MinBufferKB(rates.target, format));
  raise(rates.initialDelay, MinDelayKB(rates.target, format));
}

void LowerTo(uint64_t& value, uint64_t limit, Findings& findings) {
  if (value > limit) findings.Correct(value, limit);
}

// A field that is set and holds less than `leastKB` is raised to the steps of `multiplier` that hold it, in 16 bits.
void RaiseToSteps(uint16_t& field, uint64_t leastKB, uint64_t multiplier, Findings& findings) {
  const uint64_t steps = DivideUp(leastKB, multiplier);
  if (field != 0 && field < steps)
    findings.Correct(field, static_cast<uint16_t>(std::min<uint64_t>(steps, UINT16_MAX)));
}

// Sets the smallest multiplier with which `largest` fits a field, and returns it.
uint64_t ChooseMultiplier(zvxCodecConfig& codec, uint64_t largest) {
  codec.rateMultiplier = static_cast<uint16_t>(MultiplierFor(largest));
  return codec.rateMultiplier;
}

void CheckConstantQp(zvxCodecConfig& codec, Findings& findings) {
  for (uint16_t* qp : {&codec.qpI, &codec.qpP, &codec.qpB}) {
    if (*qp > kMaxQp) findings.Refuse(*qp);
  }
  Rates rates = ScaledRates(codec);
  // Every output buffer has to have the decoder's buffer free.
  LowerTo(rates.bufferSize, kMaxBufferSizeKB, findings);
  WriteRates(rates, codec, findings);
}

// A target or a maximum rate above every level's, or a target whose two frames no level's buffer holds, would break
// any level signalled. A maximum rate counts only where rate control follows it. The two frames in steps of the
// multiplier are judged once it is chosen.
void RefuseWhatNoLevelHolds(Rates& rates, const zvxCodecConfig& codec, Findings& findings) {
  if (rates.target > kMaxLevelKbps ||
      (HasFrameRate(codec.format) && MinBufferKB(rates.target, codec.format) > kMaxLevelBufferKB)) {
    findings.Refuse(rates.target);
  }
  if (codec.rateControlMethod == kRateControlVbr && rates.maximum > kMaxLevelKbps) findings.Refuse(rates.maximum);
}

void CheckBitRates(zvxCodecConfig& codec, Findings& findings) {
  Rates rates = ScaledRates(codec);
  RaiseToMinimumRates(rates, codec.format, findings);
  // Rate control starts with no more than the buffer holds, so no level holds a longer delay either.
  LowerTo(rates.bufferSize, kMaxLevelBufferKB, findings);
  LowerTo(rates.initialDelay, kMaxLevelBufferKB, findings);
  RefuseWhatNoLevelHolds(rates, codec, findings);
  if (rates.maximum != 0) rates.maximum = std::max(rates.maximum, rates.target);
  WriteRates(rates, codec, findings);
}

void CheckRateControl(zvxCodecConfig& codec, Findings& findings) {
  if (codec.rateControlMethod > kRateControlConstantQp) findings.Refuse(codec.rateControlMethod);
  if (codec.rateControlMethod == kRateControlConstantQp) {
    CheckConstantQp(codec, findings);
  } else {
    CheckBitRates(codec, findings);
  }
}

}  // namespace

Rates ScaledRates(const zvxCodecConfig& codec) {
  const uint64_t given = RateMultiplier(codec);
  if (codec.rateControlMethod == kRateControlConstantQp) return {.bufferSize = given * codec.bufferSizeKB};
  return {given * codec.bufferSizeKB, given * codec.initialDelayKB, given * codec.targetKbps, given * codec.maxKbps};
}

bool KeepsRates(const Rates& asked, const zvxCodecConfig& codec) {
  const Rates coded = ScaledRates(codec);
  const auto keeps = [](uint64_t value, uint64_t inForce) { return value == 0 || IsWithinAHundredth(value, inForce); };
  return keeps(asked.bufferSize, coded.bufferSize) && keeps(asked.initialDelay, coded.initialDelay) &&
         keeps(asked.target, coded.target) && keeps(asked.maximum, coded.maximum);
}

void WriteRates(const Rates& rates, zvxCodecConfig& codec, Findings& findings) {
  const uint64_t chosen =
      ChooseMultiplier(codec, std::max({rates.bufferSize, rates.initialDelay, rates.target, rates.maximum}));
  // Truncated to the steps of the multiplier, but never to 0, which would read as unset.
  const auto write = [&](uint64_t value, uint16_t& field) {
    field = static_cast<uint16_t>(value == 0 ? 0 : std::max<uint64_t>(value / chosen, 1));
    if (!IsWithinAHundredth(value, chosen * field)) findings.NoteCorrection();
  };
  write(rates.bufferSize, codec.bufferSizeKB);
  if (codec.rateControlMethod == kRateControlConstantQp) return;
  write(rates.initialDelay, codec.initialDelayKB);
  write(rates.target, codec.targetKbps);
  write(rates.maximum, codec.maxKbps);
  if (!HasFrameRate(codec.format)) return;
  // Truncated to the multiplier, the buffer may fall short of the two frames of the target that rate control needs,
  // and the delay of the one frame that it starts with: each is rounded up to a step. A target whose two frames, so
  // rounded, exceed the largest buffer that a level holds would break any level signalled.
  const uint64_t target = chosen * codec.targetKbps;
  RaiseToSteps(codec.bufferSizeKB, MinBufferKB(target, codec.format), chosen, findings);
  RaiseToSteps(codec.initialDelayKB, MinDelayKB(target, codec.format), chosen, findings);
  if (chosen * codec.bufferSizeKB > kMaxLevelBufferKB) findings.Refuse(codec.targetKbps);
}

void CheckSliceCount(zvxCodecConfig& codec, int log2CtuSize, Findings& findings) {
  const int ctuCount = BlocksCovering(codec.format, log2CtuSize);
  if (ctuCount != 0 && codec.sliceCount > ctuCount) findings.Refuse(codec.sliceCount);
}

void CheckConfig(zvxVideoConfig& config, int log2CtuSize, Findings& findings) {
  zvxCodecConfig& codec = config.codec;
  // First, because the level is judged by the fields as the host gave them.
  CheckLevel(codec, log2CtuSize, findings);
  CheckFormat(codec.format, findings);
  CheckIoPattern(config.ioPattern, findings);
  if (config.protection != 0) findings.Refuse(config.protection);
  if (codec.profile > kProfileMain) findings.Correct(codec.profile, kProfileMain);
  if (codec.targetUsage > kMaxTargetUsage) findings.Correct(codec.targetUsage, 0);
  CheckGop(codec, findings);
  CheckSliceCount(codec, kMinLog2CtuSize, findings);
  CheckRateControl(codec, findings);
}

}  // namespace H265Enc
