/*
 * Turns a line of name=value words into the fields of a StreamCase. The constructor puts the
 * defaults in front of the caller's text and applies the words from left to right, so later ones
 * overwrite earlier ones. Apply looks for a name among the encoder's options first and then in
 * kSetters. ParseValues supplies the numbers, and Assign spreads them over the fields of a setter.
 */
#include "tests/support/stream_case.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "h265/src/params/option_table.h"

namespace {

// The blank at the end keeps the last default apart from the first word of the caller's text.
constexpr std::string_view kDefaults = "size=80x48 frames=6 fps=30/1 qp=27,28,28 ThreadCount=1 hostThreads=2 ";

using Values = std::vector<int>;

// "on", "off", or numbers with one character of any kind between them.
Values ParseValues(std::string_view text) {
  if (text == "on" || text == "off") return {text == "on" ? kOptionOn : kOptionOff};
  Values values;
  // The loop's own step skips the separator: "30/1" gives 30, stops at the slash, moves past it
  // and gives 1. An empty text or a separator at the end leaves nothing to read and throws.
  for (const char *next = text.data(), *const end = next + text.size();; ++next) {
    const auto [stop, error] = std::from_chars(next, end, values.emplace_back());
    if (error != std::errc{}) throw std::invalid_argument("not a value: " + std::string(text));
    if (stop == end) return values;
    next = stop;
  }
}

// The last value repeats for the fields that are left.
void Assign(const Values& values, auto&... fields) {
  // "qp=30" has one value, so the index stays at 0 and the three fields become 30. Values beyond
  // the last field are ignored. The list must not be empty, which ParseValues ensures.
  size_t index = 0;
  ((fields = values[std::min(index++, values.size() - 1)]), ...);
}

using Setter = void (*)(StreamCase&, const Values&);
// The lambda captures nothing, so it converts to the plain function pointer that the table holds.
#define FIELDS(...) [](StreamCase& c, const Values& values) { Assign(values, __VA_ARGS__); }

template <uint16_t kMethod>
void SetRateControl(StreamCase& c, const Values& values) {
  zvxCodecConfig& codec = c.config.codec;
  codec.rateControlMethod = kMethod;
  if (kMethod == kRateControlConstantQp) return Assign(values, codec.qpI, codec.qpP, codec.qpB);
  // This wipes what earlier words set, so "maxRate" and "delay" have to stand after "cbr" or "vbr"
  // to count.
  codec.initialDelayKB = codec.maxKbps = 0;
  Assign(values, codec.targetKbps);
}

const std::map<std::string_view, Setter> kSetters = {
    {"frames", FIELDS(c.frames)},
    {"noise", FIELDS(c.clip.noise)},
    {"noisyEvery", FIELDS(c.clip.noisyEvery)},
    {"contrast", FIELDS(c.clip.contrast)},
    {"speed", FIELDS(c.clip.speed)},
    {"scene", FIELDS(c.clip.sceneLength)},
    {"size", FIELDS(c.config.codec.format.width, c.config.codec.format.height)},
    {"crop", FIELDS(c.config.codec.format.cropWidth, c.config.codec.format.cropHeight)},
    {"cropAt", FIELDS(c.config.codec.format.cropX, c.config.codec.format.cropY)},
    {"fps", FIELDS(c.config.codec.format.frameRateNumerator, c.config.codec.format.frameRateDenominator)},
    {"aspect", FIELDS(c.config.codec.format.aspectRatioWidth, c.config.codec.format.aspectRatioHeight)},
    {"usage", FIELDS(c.config.codec.targetUsage)},
    {"level", FIELDS(c.config.codec.level)},
    {"gop", FIELDS(c.config.codec.gopSize)},
    {"dist", FIELDS(c.config.codec.gopRefDistance)},
    {"gopFlags", FIELDS(c.config.codec.gopFlags)},
    {"idr", FIELDS(c.config.codec.idrInterval)},
    {"refs", FIELDS(c.config.codec.refFrameCount)},
    {"slices", FIELDS(c.config.codec.sliceCount)},
    {"qp", SetRateControl<kRateControlConstantQp>},
    {"cbr", SetRateControl<kRateControlCbr>},
    {"vbr", SetRateControl<kRateControlVbr>},
    {"maxRate", FIELDS(c.config.codec.maxKbps)},
    {"buffer", FIELDS(c.config.codec.bufferSizeKB)},
    {"delay", FIELDS(c.config.codec.initialDelayKB)},
    {"multiplier", FIELDS(c.config.codec.rateMultiplier)},
    {"io", FIELDS(c.config.ioPattern)},
    {"async", FIELDS(c.config.asyncDepth)},
    {"hostThreads", FIELDS(c.hostThreads)},
    {"demandedRoom", FIELDS(c.demandedRoom)},
};

#undef FIELDS

void Apply(const std::string& word, StreamCase& c) {
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  // Without an equals sign, npos + 1 wraps to 0 and the whole word is parsed as the value, so a
  // bare "frames" throws.
  Values values = ParseValues(word.substr(equals + 1));
  if (const H265Enc::OptionInfo* option = H265Enc::FindOption(name)) {
    const auto fields = option->values(c.options);
    // For an option with five fields, "8,4" becomes 8,4,4,4,4, and surplus values are cut off. The
    // fill value is copied because resize may move the vector's storage.
    values.resize(fields.size(), int{values.back()});
    std::ranges::copy(values, fields.begin());
  } else if (const auto setter = kSetters.find(name); setter != kSetters.end()) {
    setter->second(c, values);
  } else {
    throw std::invalid_argument("not a setting: " + word);
  }
}

}  // namespace

StreamCase::StreamCase(std::string_view text) : options(H265Enc::UnsetOptions()) {
  config.ioPattern = kIoSystemMemoryInput;
  config.codec.codecId = kCodecHevc;
  zvxFrameFormat& format = config.codec.format;
  format.fourCC = kFourCCNv12;
  format.chromaFormat = kChromaFormat420;

  std::istringstream words(std::string(kDefaults).append(text));
  for (std::string word; words >> word;) Apply(word, *this);
  // The size is known only after the last word, so the clip takes it here and always matches the
  // coded format.
  clip.width = format.width;
  clip.height = format.height;
}
