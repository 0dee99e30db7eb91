#include "h265/src/params/inheritance.h"

#include "h265/src/params/config_fields.h"
#include "h265/src/params/option_table.h"

namespace H265Enc {
namespace {

using Format = zvxFrameFormat;
using Codec = zvxCodecConfig;

// These hold QPs, which no multiplier scales, unless the method controls the bit rate.
constexpr uint16_t Codec::*kRateOrQpFields[] = {&Codec::initialDelayKB, &Codec::targetKbps, &Codec::maxKbps};

template <typename Record, typename... Fields>
void InheritFields(Record& record, const Record& current, Fields... fields) {
  (FillUnset(record.*fields, current.*fields), ...);
}

// The larger of the two multipliers serves, so that the values of both sides fit their fields.
void InheritRates(Codec& codec, const Codec& current) {
  const uint64_t given = RateMultiplier(codec);
  const uint64_t inForce = RateMultiplier(current);
  const uint64_t common = std::max(given, inForce);
  const auto rescale = [&](uint16_t value, uint64_t multiplier) {
    return static_cast<uint16_t>(value * multiplier / common);
  };
  codec.rateMultiplier = static_cast<uint16_t>(common);
  codec.bufferSizeKB = rescale(codec.bufferSizeKB, given);
  FillUnset(codec.bufferSizeKB, rescale(current.bufferSizeKB, inForce));

  const bool scaled = codec.rateControlMethod < kRateControlConstantQp;
  for (const auto field : kRateOrQpFields) {
    if (scaled) codec.*field = rescale(codec.*field, given);
    if (codec.rateControlMethod == current.rateControlMethod) {
      FillUnset(codec.*field, scaled ? rescale(current.*field, inForce) : current.*field);
    }
  }
}

}  // namespace

void Inherit(zvxVideoConfig& config, const zvxVideoConfig& current) {
  FillUnset(config.asyncDepth, current.asyncDepth);
  InheritFields(config.codec.format, current.codec.format, &Format::fourCC, &Format::width, &Format::height,
                &Format::frameRateNumerator, &Format::frameRateDenominator, &Format::aspectRatioWidth,
                &Format::aspectRatioHeight, &Format::pictureStructure);
  InheritFields(config.codec, current.codec, &Codec::profile, &Codec::level, &Codec::threadCount, &Codec::targetUsage,
                &Codec::gopRefDistance, &Codec::gopFlags, &Codec::rateControlMethod, &Codec::sliceCount,
                &Codec::refFrameCount);
  InheritRates(config.codec, current.codec);
}

void Inherit(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& current) {
  for (const OptionInfo& option : kOptions) {
    if (option.onReset != OptionInfo::OnReset::kInherit) continue;
    const std::span<uint16_t> values = option.values(options);
    for (size_t i = 0; i < values.size(); ++i) FillUnset(values[i], option.Read(current)[i]);
  }
}

}  // namespace H265Enc
