#include "h265/src/params/defaults.h"

#include <algorithm>
#include <array>

#include "h265/src/params/check_config.h"
#include "h265/src/params/config_fields.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/levels.h"
#include "h265/src/params/option_table.h"
#include "h265/src/params/presets.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

constexpr int kDefaultGopSeconds = 60;
constexpr int kDefaultBufferSeconds = 2;

uint16_t DefaultGopSize(const zvxCodecConfig& codec) {
  const uint32_t framesPerSecond = DivideUp(codec.format.frameRateNumerator, codec.format.frameRateDenominator);
  return static_cast<uint16_t>(AlignUp(framesPerSecond * kDefaultGopSeconds, codec.gopRefDistance));
}

// Without a rate to go by, one raw frame.
uint16_t RawFrameKB(const zvxFrameFormat& format) {
  return static_cast<uint16_t>(format.width * format.height * 3 / 2 / kBytesPerKB + 1);
}

// Two seconds at the target, within the largest buffer that a level holds or what the level that the host asked for
// holds, and at least the two frames that rate control needs. A rate below 4 kbps fills less than a KB in two seconds,
// which still needs a KB: 0 would mean unset, and would demand no room in the output buffers. The multiplier rises
// where the buffer needs it, as long as it still holds every rate exactly.
zvxStatusCode CompleteBufferSize(zvxCodecConfig& codec, int log2CtuSize) {
  if (codec.rateControlMethod == kRateControlConstantQp || codec.targetKbps == 0) {
    codec.bufferSizeKB = RawFrameKB(codec.format);
    return ZVX_OK;
  }
  Rates rates = ScaledRates(codec);
  const uint64_t twoFrames = MinBufferKB(rates.target, codec.format);
  const uint64_t twoSeconds = RateMultiplier(codec) * std::max(codec.targetKbps * kDefaultBufferSeconds / 8, 1);
  // With the buffer unset, the level asked for is the one that holds the rest.
  const uint64_t largest = codec.level != 0 ? LargestBufferKB(SelectLevelTier(codec, log2CtuSize)) : kMaxLevelBufferKB;
  rates.bufferSize = std::max(std::min(twoSeconds, largest), twoFrames);

  Findings unused;
  WriteRates(rates, codec, unused);
  const Rates written = ScaledRates(codec);
  // The host's rates stay exact. The delay, at least one frame by now, may move within the steps, which at the
  // multiplier of a buffer that large is far less than a hundredth.
  const bool keepsRates = written.target == rates.target && written.maximum == rates.maximum &&
                          IsWithinAHundredth(rates.initialDelay, written.initialDelay);
  return keepsRates ? ZVX_OK : ZVX_E_INVALID_CONFIG;
}

void CompleteGop(zvxCodecConfig& codec) {
  FillUnset(codec.gopRefDistance, DefaultGopRefDistance(codec.targetUsage));
  FillUnset(codec.gopSize, DefaultGopSize(codec));
  FillUnset(codec.refFrameCount, DefaultRefFrameCount(codec.targetUsage));
}

// The presets are lowered to what the host's choices leave room for. The smallest CU has to tile the picture: the
// presets' depths always reach 16x16, which does, and Query has seen to it where the host chose both size and depth.
void CompleteBlockSizes(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& preset,
                        const zvxFrameFormat& format) {
  const auto fill = [&](uint16_t zvxExtHevcEncOptions::*option, int limit) {
    FillUnset(options.*option, std::min<int>(preset.*option, limit));
  };
  const int cuSizes = options.MaxCuDepth != kOptionUnset ? options.MaxCuDepth : preset.MaxCuDepth;
  fill(&zvxExtHevcEncOptions::Log2MaxCuSize, Log2LargestTile(format) + cuSizes - 1);
  const int log2CtuSize = options.Log2MaxCuSize;
  fill(&zvxExtHevcEncOptions::MaxCuDepth, log2CtuSize - kMinLog2CuSize + 1);
  fill(&zvxExtHevcEncOptions::Log2MaxTuSize, log2CtuSize);
  fill(&zvxExtHevcEncOptions::Log2MinTuSize, options.Log2MaxTuSize);
  fill(&zvxExtHevcEncOptions::MaxTuDepthIntra, log2CtuSize - 1);
  fill(&zvxExtHevcEncOptions::MaxTuDepthInter, log2CtuSize - 1);
}

// Stages 2 and 3 form one chain of counts.
constexpr int kChainLength = 2 * kIntraBlockSizeCount;

auto& ChainCount(auto& options, int index) {
  auto& stage = index < kIntraBlockSizeCount ? options.IntraCandidatesStage2 : options.IntraCandidatesStage3;
  return stage[index % kIntraBlockSizeCount];
}

// An unset count takes the preset's, kept between the host's counts before and after it.
void CompleteCandidateChain(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& preset) {
  std::array<uint16_t, kChainLength + 1> nextGiven{};
  for (int i = kChainLength - 1; i >= 0; --i) {
    nextGiven[i] = ChainCount(options, i);
    FillUnset(nextGiven[i], nextGiven[i + 1]);
  }
  uint16_t lastGiven = UINT16_MAX;
  for (int i = 0; i < kChainLength; ++i) {
    uint16_t& count = ChainCount(options, i);
    if (count != kOptionUnset) lastGiven = count;
    FillUnset(count, std::max(std::min(ChainCount(preset, i), lastGiven), nextGiven[i]));
  }
}

zvxExtHevcEncOptions FillFromPreset(zvxExtHevcEncOptions options, const zvxExtHevcEncOptions& preset,
                                    const zvxFrameFormat& format) {
  CompleteBlockSizes(options, preset, format);
  CompleteCandidateChain(options, preset);
  // The stage-1 counts stay unset, which means all modes.
  for (const OptionInfo& option : kOptions) {
    if (option.kind != OptionInfo::Kind::kCounts) {
      FillUnset(option.values(options).front(), option.Read(preset).front());
    }
  }
  return options;
}

// Settles what the options and the configuration mean for each other.
void Reconcile(zvxCodecConfig& codec, zvxExtHevcEncOptions& options, int processorCount) {
  codec.threadCount = options.ThreadCount;
  FillUnset(codec.threadCount, std::clamp<int>(processorCount, 1, UINT16_MAX));
  if (!AllowsPyramid(codec)) options.BPyramid = kOptionOff;
  if (codec.sliceCount > 1) options.Sao = kOptionOff;
  if (codec.gopSize == 1) {
    codec.gopRefDistance = 1;
    codec.refFrameCount = 1;
  }
}

}  // namespace

zvxStatusCode CompleteRequest(SettingsRequest& request, int processorCount) {
  zvxCodecConfig& codec = request.config.codec;
  zvxFrameFormat& format = codec.format;
  if (format.width == 0 || format.height == 0 || format.frameRateNumerator == 0 || format.frameRateDenominator == 0 ||
      codec.rateControlMethod == 0) {
    return ZVX_E_INVALID_CONFIG;
  }
  format.fourCC = kFourCCNv12;
  format.chromaFormat = kChromaFormat420;
  format.pictureStructure = kPictureStructureProgressive;
  codec.profile = kProfileMain;
  CompleteGop(codec);
  FillUnset(codec.sliceCount, 1);

  const zvxExtHevcEncOptions& preset = kTargetUsagePresets[codec.targetUsage];
  request.options = request.options ? FillFromPreset(*request.options, preset, format) : preset;
  Reconcile(codec, *request.options, processorCount);
  return codec.bufferSizeKB == 0 ? CompleteBufferSize(codec, request.options->Log2MaxCuSize) : ZVX_OK;
}

}  // namespace H265Enc
