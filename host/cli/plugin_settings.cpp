#include "host/cli/plugin_settings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "h265/src/params/config_fields.h"
#include "host/cli/refusal.h"
#include "primitives/rounding.h"

namespace Host {
namespace {

// One frame is read while the one before it is coded.
constexpr uint16_t kAsyncDepth = 2;

// A configuration with its extended buffers.
struct Settings {
  zvxVideoConfig config{};
  zvxExtHevcEncOptions options = H265Enc::UnsetOptions();
  zvxExtDumpFileNames dump{{kExtDumpFileNames, sizeof dump}, {}, {}};
  std::array<zvxExtBufferHeader*, 2> buffers{};

  // For a call of the plug-in. A copy of the settings has to link its own buffers.
  zvxVideoConfig* Linked() {
    buffers = {&options.header, &dump.header};
    config.ext = {buffers.data(), static_cast<uint16_t>(buffers.size()), 0};
    return &config;
  }
};

zvxFrameFormat FrameFormatOf(const VideoFormat& video) {
  zvxFrameFormat format{};
  format.fourCC = kFourCCNv12;
  format.chromaFormat = kChromaFormat420;
  format.pictureStructure = kPictureStructureProgressive;
  format.width = static_cast<uint16_t>(video.PaddedWidth());
  format.height = static_cast<uint16_t>(video.PaddedHeight());
  format.cropWidth = static_cast<uint16_t>(video.width);
  format.cropHeight = static_cast<uint16_t>(video.height);
  format.frameRateNumerator = video.frameRate.numerator;
  format.frameRateDenominator = video.frameRate.denominator;
  format.aspectRatioWidth = static_cast<uint16_t>(video.sampleAspect.numerator);
  format.aspectRatioHeight = static_cast<uint16_t>(video.sampleAspect.denominator);
  return format;
}

std::string TargetRateName(const zvxCodecConfig& codec) {
  return codec.rateControlMethod == kRateControlCbr ? "--cbr" : "--vbr";
}

// What a frame of the target gets depends on how long the frame lasts.
std::string AtFrameRate(const std::string& setting, const zvxFrameFormat& format) {
  return setting + " at " + std::to_string(format.frameRateNumerator) + "/" +
         std::to_string(format.frameRateDenominator) + " frames a second";
}

// Judged as the user gave them: rounded to the fields, a value above its limit could come below it. Under rate control
// a level bounds the rates and the buffer, and so the delay, which the buffer holds.
void CheckLimits(const Rates& rates, const zvxCodecConfig& codec) {
  const auto atMost = [](const std::string& name, uint64_t value, uint64_t limit, const std::string& holder,
                         const std::string& unit) {
    if (value <= limit) return;
    throw Refusal(name + " " + std::to_string(value) + ": " + holder + " " + std::to_string(limit) + " " + unit);
  };
  if (codec.rateControlMethod == kRateControlConstantQp) {
    atMost("--buffer", rates.bufferSize, H265Enc::kMaxBufferSizeKB, "an output buffer below 2 GiB holds at most", "KB");
    return;
  }
  atMost(TargetRateName(codec), rates.target, H265Enc::kMaxLevelKbps, "no level holds a rate above", "kbps");
  atMost("--max-rate", rates.maximum, H265Enc::kMaxLevelKbps, "no level holds a rate above", "kbps");
  atMost("--buffer", rates.bufferSize, H265Enc::kMaxLevelBufferKB, "no level's buffer holds more than", "KB");
  atMost("--delay", rates.initialDelay, H265Enc::kMaxLevelBufferKB, "no level's buffer holds more than", "KB");
  // The buffer holds two frames of the target, however long a frame lasts.
  const zvxFrameFormat& format = codec.format;
  if (const uint64_t twoFrames = H265Enc::MinBufferKB(rates.target, format); twoFrames > H265Enc::kMaxLevelBufferKB) {
    throw Refusal(AtFrameRate(TargetRateName(codec) + " " + std::to_string(rates.target), format) +
                  ": two frames take " + std::to_string(twoFrames) + " KB, and no level's buffer holds more than " +
                  std::to_string(H265Enc::kMaxLevelBufferKB) + " KB");
  }
}

// The smallest with which all rates fit 16-bit fields. Within the limits it fits the multiplier's own field.
uint64_t FittingMultiplier(const Rates& rates) {
  return DivideUp<uint64_t>(std::max({rates.target, rates.maximum, rates.bufferSize, rates.initialDelay, 1u}),
                            UINT16_MAX);
}

// The field for `value`: the nearest multiple of `multiplier` that it holds, but at least one, so that the value does
// not become unset, and for a rate at most the highest that a level holds.
uint16_t Scaled(uint64_t value, uint64_t multiplier, uint64_t limit = UINT64_MAX) {
  const uint64_t nearest = (value + multiplier / 2) / multiplier;
  return static_cast<uint16_t>(
      value == 0 ? 0 : std::clamp<uint64_t>(nearest, 1, std::min<uint64_t>(UINT16_MAX, limit / multiplier)));
}

void SetRates(const Rates& rates, uint64_t multiplier, zvxCodecConfig& codec) {
  codec.rateMultiplier = static_cast<uint16_t>(multiplier);
  codec.bufferSizeKB = Scaled(rates.bufferSize, multiplier);
  if (codec.rateControlMethod == kRateControlConstantQp) return;
  codec.targetKbps = Scaled(rates.target, multiplier, H265Enc::kMaxLevelKbps);
  codec.maxKbps = Scaled(rates.maximum, multiplier, H265Enc::kMaxLevelKbps);
  codec.initialDelayKB = Scaled(rates.initialDelay, multiplier);
}

// One of the four values that share the multiplier, as the user gave it.
struct RateSetting {
  std::string name;
  uint32_t Rates::*field;
  uint64_t value;
  const char* unit;

  std::string Text() const { return name + " " + std::to_string(value); }
  // The rates with this one at `other`.
  Rates With(Rates rates, uint64_t other) const {
    rates.*field = static_cast<uint32_t>(other);
    return rates;
  }
};

std::array<RateSetting, 4> RateSettings(const Rates& rates, const zvxCodecConfig& codec) {
  const auto setting = [&](std::string name, uint32_t Rates::*field, const char* unit) {
    return RateSetting{std::move(name), field, rates.*field, unit};
  };
  return {setting(TargetRateName(codec), &Rates::target, "kbps"), setting("--max-rate", &Rates::maximum, "kbps"),
          setting("--buffer", &Rates::bufferSize, "KB"), setting("--delay", &Rates::initialDelay, "KB")};
}

// The rates that the steps of the multiplier must hold: the target, and a maximum, unless it is below the target,
// which the encoder raises it to.
std::vector<RateSetting> RatesToHold(const Rates& rates, const zvxCodecConfig& codec) {
  const std::array<RateSetting, 4> settings = RateSettings(rates, codec);
  std::vector<RateSetting> held;
  for (const RateSetting& rate : {settings[0], settings[1]}) {
    if (rate.value >= std::max<uint32_t>(rates.target, 1)) held.push_back(rate);
  }
  return held;
}

// A rate as the steps of `multiplier` code it.
uint64_t Coded(uint64_t rate, uint64_t multiplier) {
  return multiplier * Scaled(rate, multiplier, H265Enc::kMaxLevelKbps);
}

// zvxenc moves a rate by no more than a hundredth of it.
bool Holds(uint64_t multiplier, uint64_t rate) { return H265Enc::IsWithinAHundredth(rate, Coded(rate, multiplier)); }

// The least buffer of rate control, which the encoder raises any other to.
uint64_t TwoFramesKB(const Rates& rates, const zvxCodecConfig& codec) {
  return codec.rateControlMethod == kRateControlConstantQp ? 0 : H265Enc::MinBufferKB(rates.target, codec.format);
}

// The multiplier that the encoder chooses for the rates as zvxenc first sends them, in the steps in which each fits a
// field, with the buffer at least two frames, also where the buffer is its default, which holds two frames too.
uint64_t MultiplierInForce(const Rates& rates, const zvxCodecConfig& codec) {
  const uint64_t sent = FittingMultiplier(rates);
  return H265Enc::MultiplierFor(
      std::max({Coded(rates.target, sent), Coded(rates.maximum, sent), sent * Scaled(rates.bufferSize, sent),
                sent * Scaled(rates.initialDelay, sent), TwoFramesKB(rates, codec)}));
}

// The least buffer of rate control, for the target as the steps of `multiplier` code it, raised to a whole step as the
// encoder raises the buffer field.
uint64_t TwoFramesInSteps(Rates rates, uint64_t multiplier, const zvxCodecConfig& codec) {
  rates.target = static_cast<uint32_t>(Coded(rates.target, multiplier));
  return AlignUp(TwoFramesKB(rates, codec), multiplier);
}

// Whether the steps that the rates call for hold each of them, and a buffer of two frames of the target.
bool StepsHold(const Rates& rates, const zvxCodecConfig& codec) {
  const uint64_t multiplier = MultiplierInForce(rates, codec);
  return std::ranges::all_of(RatesToHold(rates, codec),
                             [&](const RateSetting& rate) { return Holds(multiplier, rate.value); }) &&
         TwoFramesInSteps(rates, multiplier, codec) <= H265Enc::kMaxLevelBufferKB;
}

// The nearest value below `rate`, and not below `lowest`, with which the steps hold the rates, the other ones as given.
std::optional<uint64_t> HeldBelow(const RateSetting& rate, uint64_t lowest, const Rates& rates,
                                  const zvxCodecConfig& codec) {
  for (uint64_t value = rate.value; value-- > std::max<uint64_t>(lowest, 1);) {
    if (StepsHold(rate.With(rates, value), codec)) return value;
  }
  return std::nullopt;
}

// The least value that advice on `rate` may give: a maximum below the target would be raised to it.
uint64_t LowestAdvised(const RateSetting& rate, const Rates& rates) {
  return rate.field == &Rates::maximum ? rates.target : 1;
}

// The buffer holds two frames of the target at least, and no --buffer lowers the steps that they call for. Without
// --buffer, the default buffer is such a buffer too.
void CheckHeldByTwoFrames(const Rates& rates, const zvxCodecConfig& codec) {
  const uint64_t twoFrames = TwoFramesKB(rates, codec), multiplier = H265Enc::MultiplierFor(twoFrames);
  // Where another setting calls for larger steps, the rates are judged with those, after the query.
  if (MultiplierInForce(rates, codec) > multiplier) return;
  for (const RateSetting& rate : RatesToHold(rates, codec)) {
    if (Holds(multiplier, rate.value)) continue;
    const std::string cause = AtFrameRate(TargetRateName(codec) + " " + std::to_string(rates.target), codec.format) +
                              " needs a buffer of two frames, " + std::to_string(twoFrames) +
                              " KB, which the encoder's 16-bit fields hold in steps of " + std::to_string(multiplier) +
                              ", and those would move " + rate.Text() + " by more than a hundredth";
    const std::optional<uint64_t> held = HeldBelow(rate, LowestAdvised(rate, rates), rates, codec);
    throw Refusal(cause + (held ? ": " + rate.name + " " + std::to_string(*held) + " is held" : ""));
  }
}

// With a value up to this one, the multiplier that the value needs holds `rate`, and so does every smaller one down to
// `least`, the steps that the other settings and two frames of the target call for; there is none where those do not
// hold it. The multipliers are tried upwards until one does not hold it: steps of 2 do not hold 99 kbps, though steps
// of 3 do. Each has to hold a buffer of two frames of the target as well.
std::optional<uint64_t> LargestHolding(const RateSetting& rate, uint64_t least, const Rates& rates,
                                       const zvxCodecConfig& codec) {
  const auto holds = [&](uint64_t multiplier) {
    return Holds(multiplier, rate.value) && TwoFramesInSteps(rates, multiplier, codec) <= H265Enc::kMaxLevelBufferKB;
  };
  if (!holds(least)) return std::nullopt;
  uint64_t multiplier = least;
  while (holds(multiplier + 1)) ++multiplier;
  return multiplier * UINT16_MAX;
}

// Steps of `multiplier` hold every rate from this one: half a step is no more than its hundredth.
uint64_t SmallestHeld(uint64_t multiplier) { return H265Enc::kRatePrecision * (multiplier / 2); }

// What would hold `rate` beside `largest`, the value that set the multiplier: a smaller value of that setting, and a
// larger rate, where the steps hold it and a buffer of its two frames.
std::string SharedStepsAdvice(const RateSetting& rate, const RateSetting& largest, uint64_t multiplier,
                              const Rates& rates, const zvxCodecConfig& codec) {
  std::vector<std::string> advice;
  const uint64_t least = MultiplierInForce(largest.With(rates, 0), codec);
  if (const std::optional<uint64_t> holding = LargestHolding(rate, least, rates, codec)) {
    advice.push_back("it is held with " + largest.name + " up to " + std::to_string(*holding) + " " + largest.unit);
  }
  if (const uint64_t smallest = SmallestHeld(multiplier); StepsHold(rate.With(rates, smallest), codec)) {
    advice.push_back(largest.Text() + " holds " + rate.name + " from " + std::to_string(smallest) + " kbps");
  }
  if (advice.empty()) return "";
  return ": " + advice.front() + (advice.size() > 1 ? ", and " + advice.back() : "");
}

// Refuses a rate that the steps of the multiplier in use would move by more than a hundredth. The largest value as the
// user gave it set that multiplier: the encoder raises only the buffer, to two frames, whose steps were judged before.
void CheckRatesHeld(const Rates& rates, uint64_t multiplier, const zvxCodecConfig& codec) {
  const std::array<RateSetting, 4> settings = RateSettings(rates, codec);
  const RateSetting& largest = std::ranges::max(settings, {}, &RateSetting::value);
  for (const RateSetting& rate : RatesToHold(rates, codec)) {
    if (Holds(multiplier, rate.value)) continue;
    throw Refusal(rate.Text() + " and " + largest.Text() + " share the encoder's 16-bit fields in steps of " +
                  std::to_string(multiplier) + ", which would move " + rate.Text() + " by more than a hundredth" +
                  SharedStepsAdvice(rate, largest, multiplier, rates, codec));
  }
}

// Refuses a target whose two frames, as the steps of the multiplier in use code the target and the buffer, exceed every
// level's buffer, though they fit as given: the steps that a large rate calls for round the target up and the buffer to
// a whole step. What holds is a lower target, and a lower value of the setting that sets the steps.
void CheckTwoFramesInSteps(const Rates& rates, uint64_t multiplier, const zvxCodecConfig& codec) {
  const uint64_t inSteps = TwoFramesInSteps(rates, multiplier, codec);
  if (inSteps <= H265Enc::kMaxLevelBufferKB) return;
  const std::array<RateSetting, 4> settings = RateSettings(rates, codec);
  const RateSetting &target = settings[0], &largest = std::ranges::max(settings, {}, &RateSetting::value);
  const uint64_t coded = Coded(rates.target, multiplier);
  const uint64_t twoFrames = TwoFramesKB(target.With(rates, coded), codec);
  std::string refusal = AtFrameRate(target.Text(), codec.format) + ", in the encoder's 16-bit fields " +
                        (coded != target.value ? std::to_string(coded) + " " : "") + "in steps of " +
                        std::to_string(multiplier) + " set by " + largest.Text() + ", needs a buffer of two frames, " +
                        std::to_string(twoFrames) + " KB" +
                        (inSteps != twoFrames ? ", or " + std::to_string(inSteps) + " KB in whole steps" : "") +
                        ", and no level's buffer holds more than " + std::to_string(H265Enc::kMaxLevelBufferKB) + " KB";
  std::vector<RateSetting> advised = {target};
  if (largest.field != target.field) advised.push_back(largest);
  std::vector<std::string> held;
  for (const RateSetting& rate : advised) {
    const std::optional<uint64_t> value = HeldBelow(rate, LowestAdvised(rate, rates), rates, codec);
    if (value) held.push_back(rate.name + " " + std::to_string(*value));
  }
  if (!held.empty()) refusal += ": " + held.front() + " is held";
  if (held.size() > 1) refusal += ", and so is " + held.back();
  throw Refusal(refusal);
}

void SetDumpName(const std::string& file, zvxExtDumpFileNames& dump) try {
  const std::u16string name = ToPath(file).u16string();
  if (name.size() >= std::size(dump.reconstructionName)) throw Refusal("--recon: the name is too long");
  std::ranges::copy(name, dump.reconstructionName);
} catch (const std::filesystem::filesystem_error&) {
  throw Refusal("--recon: the name is not valid Unicode");
}

Settings SettingsOf(const Arguments& arguments, const VideoFormat& format) {
  Settings settings;
  settings.config.asyncDepth = kAsyncDepth;
  settings.config.ioPattern = kIoSystemMemoryInput;
  settings.config.codec = arguments.codec;
  settings.config.codec.codecId = kCodecHevc;
  settings.config.codec.format = FrameFormatOf(format);
  CheckLimits(arguments.rates, settings.config.codec);
  CheckHeldByTwoFrames(arguments.rates, settings.config.codec);
  SetRates(arguments.rates, FittingMultiplier(arguments.rates), settings.config.codec);
  settings.options = arguments.options;
  SetDumpName(arguments.recon, settings.dump);
  return settings;
}

// A setting in the user's terms.
struct Field {
  std::string name;
  std::vector<uint64_t> values;  // 0 where unset, and where the plug-in refused the value
  std::string text;

  bool IsSet() const { return std::ranges::count(values, 0u) != std::ssize(values); }
  // Whether a value that is set here, and what became of it in `later`, satisfy `test`.
  bool Any(const Field& later, auto test) const {
    return !std::ranges::equal(values, later.values, [&](uint64_t a, uint64_t b) { return a == 0 || !test(a, b); });
  }
};

Field Numbers(std::string_view name, std::vector<uint64_t> values, char separator = ',') {
  std::string text;
  for (const uint64_t value : values) text += separator + std::to_string(value);
  return {std::string(name), std::move(values), text.substr(1)};
}

Field LevelField(uint16_t level) {
  const int number = level & ~kLevelHighTier;
  const std::string tier = level & kLevelHighTier ? " (High tier)" : "";
  return {"--level", {level}, std::to_string(number / 10) + "." + std::to_string(number % 10) + tier};
}

Field OptionField(const H265Enc::OptionInfo& option, const zvxExtHevcEncOptions& options) {
  const std::span<const uint16_t> values = option.Read(options);
  Field field = Numbers(option.name, {values.begin(), values.end()});
  if (option.kind == H265Enc::OptionInfo::Kind::kSwitch && values.front() == kOptionOn) field.text = "on";
  if (option.kind == H265Enc::OptionInfo::Kind::kSwitch && values.front() == kOptionOff) field.text = "off";
  return field;
}

// The same fields in the same order for all settings.
std::vector<Field> FieldsOf(const Settings& settings) {
  const zvxCodecConfig& codec = settings.config.codec;
  const zvxFrameFormat& format = codec.format;
  const uint64_t multiplier = H265Enc::RateMultiplier(codec);
  // The QPs share their fields with the rates.
  const uint64_t qpScale = codec.rateControlMethod == kRateControlConstantQp, rateScale = qpScale ? 0 : multiplier;
  std::vector<Field> fields = {
      Numbers("the padded size", {format.width, format.height}, 'x'),
      Numbers("the frame rate", {format.frameRateNumerator, format.frameRateDenominator}, '/'),
      Numbers("--usage", {codec.targetUsage}),
      Numbers("--qp", {qpScale * codec.qpI, qpScale * codec.qpP, qpScale * codec.qpB}),
      Numbers(TargetRateName(codec), {rateScale * codec.targetKbps}),
      Numbers("--max-rate", {rateScale * codec.maxKbps}),
      Numbers("--buffer", {multiplier * codec.bufferSizeKB}),
      Numbers("--delay", {rateScale * codec.initialDelayKB}),
      Numbers("--gop", {codec.gopSize}),
      Numbers("--ref-dist", {codec.gopRefDistance}),
      Numbers("--idr-interval", {codec.idrInterval}),
      Numbers("--refs", {codec.refFrameCount}),
      Numbers("--slices", {codec.sliceCount}),
      LevelField(codec.level),
  };
  for (const H265Enc::OptionInfo& option : H265Enc::kOptions) fields.push_back(OptionField(option, settings.options));
  return fields;
}

uint64_t ValueOf(const std::vector<Field>& fields, const std::string& name) {
  return std::ranges::find(fields, name, &Field::name)->values.front();
}

// The rates as the user gave them, which their scaling to the plug-in's fields may have rounded.
std::vector<Field> FieldsAsked(const Settings& asked, const Rates& rates) {
  std::vector<Field> fields = FieldsOf(asked);
  for (const RateSetting& given : RateSettings(rates, asked.config.codec)) {
    *std::ranges::find(fields, given.name, &Field::name) = Numbers(given.name, {given.value});
  }
  return fields;
}

// Rate control starts with no more than the buffer holds.
std::optional<std::string> DelayAboveBuffer(const Settings& inForce) {
  const std::vector<Field> fields = FieldsOf(inForce);
  const uint64_t delay = ValueOf(fields, "--delay"), bufferSize = ValueOf(fields, "--buffer");
  if (delay <= bufferSize) return std::nullopt;
  return "--delay " + std::to_string(delay) + " is more than the buffer's " + std::to_string(bufferSize) +
         " KB, so decoding starts with the buffer full";
}

// Rate control takes a target that gives each frame at least 10 bits. The encoder may have raised the user's.
void CheckBitsPerFrame(const Settings& checked) {
  const zvxCodecConfig& codec = checked.config.codec;
  if (codec.rateControlMethod == kRateControlConstantQp || !H265Enc::HasFrameRate(codec.format)) return;
  const uint64_t target = ValueOf(FieldsOf(checked), TargetRateName(codec));
  const double bits = H265Enc::BitsPerFrame(static_cast<double>(target) * H265Enc::kBytesPerKB, codec.format);
  if (target == 0 || bits >= H265Enc::kMinBitsPerFrame) return;
  throw Refusal(AtFrameRate(TargetRateName(codec) + " " + std::to_string(target), codec.format) + " gives a frame " +
                std::to_string(static_cast<uint64_t>(bits)) + " bits, and rate control needs at least " +
                std::to_string(static_cast<int>(H265Enc::kMinBitsPerFrame)));
}

// Query zeroes what it refuses. When it refused nothing, the settings conflict with each other or with the preset.
[[noreturn]] void Refuse(const std::vector<Field>& before, const Settings& checked) {
  const std::vector<Field> after = FieldsOf(checked);
  std::string given, refused;
  for (size_t i = 0; i < before.size(); ++i) {
    const std::string item = ", " + before[i].name + " " + before[i].text;
    if (before[i].IsSet()) given += item;
    if (before[i].Any(after[i], [](uint64_t, uint64_t value) { return value == 0; })) refused += item;
  }
  if (!refused.empty()) throw Refusal("the encoder refuses" + refused.substr(1));
  throw Refusal(
      "the encoder refuses this combination: with the preset's block sizes, the slices must not outnumber "
      "the CTUs, the transforms must fit the CUs, and some level must hold the stream. Given were" +
      given.substr(1));
}

// A rate whose value zvxenc rounded, and which the encoder kept, is reported as rounded.
std::vector<std::string> Corrections(const std::vector<Field>& given, const Settings& asked, const Settings& inForce) {
  const std::vector<Field> sent = FieldsOf(asked), after = FieldsOf(inForce);
  const std::string steps = std::to_string(H265Enc::RateMultiplier(inForce.config.codec));
  std::vector<std::string> corrections;
  for (size_t i = 0; i < given.size(); ++i) {
    if (!given[i].Any(after[i], std::not_equal_to())) continue;
    const std::string change = given[i].name + " from " + given[i].text + " to " + after[i].text;
    corrections.push_back(sent[i].Any(after[i], std::not_equal_to())
                              ? "corrected " + change
                              : "rounded " + change + " for the encoder's 16-bit fields, in steps of " + steps);
  }
  return corrections;
}

}  // namespace

std::vector<std::string> StartEncoder(Encoder& encoder, const Arguments& arguments, const VideoFormat& format) {
  Settings asked = SettingsOf(arguments, format), checked;
  const auto query = [&] {
    checked = asked;
    return encoder.Raw().Query(asked.Linked(), checked.Linked());
  };
  zvxStatusCode status = query();
  // The encoder chooses the multiplier itself, and truncates the rates to it. Rounded to its choice, they stay. Without
  // --buffer, Query sees no buffer, but the default one that Init sets holds two frames, whose steps it then takes.
  if (const uint64_t chosen = std::max(H265Enc::RateMultiplier(checked.config.codec),
                                       H265Enc::MultiplierFor(TwoFramesKB(arguments.rates, asked.config.codec)));
      chosen != H265Enc::RateMultiplier(asked.config.codec)) {
    SetRates(arguments.rates, chosen, asked.config.codec);
    status = query();
  }
  CheckRatesHeld(arguments.rates, H265Enc::RateMultiplier(asked.config.codec), asked.config.codec);
  CheckTwoFramesInSteps(arguments.rates, H265Enc::RateMultiplier(asked.config.codec), asked.config.codec);
  CheckBitsPerFrame(checked);
  if (status >= ZVX_OK) status = encoder.Init(*asked.Linked());
  const std::vector<Field> given = FieldsAsked(asked, arguments.rates);
  if (status == ZVX_E_UNSUPPORTED || status == ZVX_E_INVALID_CONFIG) Refuse(given, checked);
  ThrowOnFailure(status, "start the encoder");

  Settings inForce;
  ThrowOnFailure(encoder.Raw().GetVideoParams(inForce.Linked()), "read the encoder's settings");
  std::vector<std::string> notes = Corrections(given, asked, inForce);
  if (const std::optional<std::string> note = DelayAboveBuffer(inForce)) notes.push_back(*note);
  return notes;
}

}  // namespace Host
