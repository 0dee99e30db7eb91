#include "h265/src/params/inheritance.h"

#include "h265/src/params/config_fields.h"
#include "h265/src/params/option_table.h"

namespace H265Enc {
namespace {

using Format = zvxFrameFormat;
using Codec = zvxCodecConfig;

// Under constant QP these hold QPs, which no multiplier scales.
constexpr uint16_t Codec::*kQpFields[] = {&Codec::qpI, &Codec::qpP, &Codec::qpB};

template <typename Record, typename... Fields>
void InheritFields(Record& record, const Record& current, Fields... fields) {
  (FillUnset(record.*fields, current.*fields), ...);
}

// A value that the record sets is read in the record's own multiplier, one that it leaves unset as it is in force.
// Then the multiplier that Init would choose holds them all, to within its steps.
Rates InheritRates(Codec& codec, const Codec& current) {
  Rates rates = ScaledRates(codec);
  const Rates inForce = ScaledRates(current);
  FillUnset(rates.bufferSize, inForce.bufferSize);
  if (codec.rateControlMethod == current.rateControlMethod) {
    FillUnset(rates.initialDelay, inForce.initialDelay);
    FillUnset(rates.target, inForce.target);
    FillUnset(rates.maximum, inForce.maximum);
    if (codec.rateControlMethod == kRateControlConstantQp) {
      for (const auto field : kQpFields) FillUnset(codec.*field, current.*field);
    }
  }
  // The check that follows judges what the steps moved.
  Findings judgedLater;
  WriteRates(rates, codec, judgedLater);
  return rates;
}

}  // namespace

Rates Inherit(zvxVideoConfig& config, const zvxVideoConfig& current) {
  FillUnset(config.asyncDepth, current.asyncDepth);
  InheritFields(config.codec.format, current.codec.format, &Format::fourCC, &Format::width, &Format::height,
                &Format::frameRateNumerator, &Format::frameRateDenominator, &Format::aspectRatioWidth,
                &Format::aspectRatioHeight, &Format::pictureStructure);
  InheritFields(config.codec, current.codec, &Codec::profile, &Codec::level, &Codec::threadCount, &Codec::targetUsage,
                &Codec::gopRefDistance, &Codec::gopFlags, &Codec::rateControlMethod, &Codec::sliceCount,
                &Codec::refFrameCount);
  return InheritRates(config.codec, current.codec);
}

void Inherit(zvxExtHevcEncOptions& options, const zvxExtHevcEncOptions& current) {
  for (const OptionInfo& option : kOptions) {
    if (option.onReset != OptionInfo::OnReset::kInherit) continue;
    const std::span<uint16_t> values = option.values(options);
    for (size_t i = 0; i < values.size(); ++i) FillUnset(values[i], option.Read(current)[i]);
  }
}

}  // namespace H265Enc
