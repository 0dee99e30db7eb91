/*
 * Turns the words of the command line into an `Arguments`, or prints the help. While `CommandLine`
 * is built, it registers each option with CLI11 together with a function that checks the value's
 * text and writes it straight into `arguments_` or `rawFormat_`. `Parse` then lets CLI11 call
 * those functions, and afterwards settles what depends on several options at once, such as the
 * rate control method. Malformed values and CLI11's own parse errors both end as a `Refusal`.
 */
#include "host/cli/arguments.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <iomanip>
#include <sstream>

#include "host/cli/numbers.h"
#include "host/cli/refusal.h"

namespace Host {
namespace {

using H265Enc::OptionInfo;

// The help text of `--qp` spells these defaults out, so change both together.
constexpr uint16_t kDefaultQpI = 27;
constexpr uint16_t kDefaultQpPAndB = 28;
constexpr int kHelpColumn = 32;

// Each of these takes the text of one value, and says whether it was well-formed.

bool SetQps(std::string_view text, zvxCodecConfig& codec) {
  // One QP serves all three frame types: 30 becomes 30,30,30, while 27,28 is refused. The maximum
  // keeps the casts below from losing bits; the limit of 51 is not checked here.
  std::vector<uint32_t> qps = ParseNumbers(text, ',', UINT16_MAX);
  if (qps.size() == 1) qps.resize(3, qps.front());
  if (qps.size() != 3) return false;
  codec.qpI = static_cast<uint16_t>(qps[0]);
  codec.qpP = static_cast<uint16_t>(qps[1]);
  codec.qpB = static_cast<uint16_t>(qps[2]);
  return true;
}

bool SetSize(std::string_view text, VideoFormat& format) {
  const std::vector<uint32_t> size = ParseNumbers(text, 'x');
  if (size.size() != 2) return false;
  format.width = size[0];
  format.height = size[1];
  return true;
}

bool SetFrameRate(std::string_view text, Ratio& rate) {
  // A whole number gets the denominator 1, so 25 becomes 25/1. Zero is refused in either place
  // because timestamps are computed by dividing by the numerator.
  std::vector<uint32_t> terms = ParseNumbers(text, '/');
  if (terms.size() == 1) terms.push_back(1);
  if (terms.size() != 2 || terms[0] == 0 || terms[1] == 0) return false;
  rate = {terms[0], terms[1]};
  return true;
}

bool SetLevel(std::string_view text, uint16_t& level) {
  // Each part is at most 9, so that ten times the first plus the second stays unambiguous: 4.1
  // gives 41 and 4 gives 40.
  std::vector<uint32_t> digits = ParseNumbers(text, '.', 9);
  if (digits.size() == 1) digits.push_back(0);
  if (digits.size() != 2 || digits[0] == 0) return false;
  level = static_cast<uint16_t>(10 * digits[0] + digits[1]);
  return true;
}

// A switch takes the words on and off, but any other text falls through to the number parser, for
// a switch as well.
std::vector<uint32_t> ParseOptionValues(const OptionInfo& option, std::string_view text) {
  if (option.kind == OptionInfo::Kind::kSwitch && text == "on") return {kOptionOn};
  if (option.kind == OptionInfo::Kind::kSwitch && text == "off") return {kOptionOff};
  return ParseNumbers(text, ',', UINT16_MAX);
}

std::string ValueForm(const OptionInfo& option) {
  using enum OptionInfo::Kind;
  return option.kind == kSwitch ? "on|off" : option.kind == kCounts ? "N,N,N,N,N" : "N";
}

void SetOption(const std::string& assignment, zvxExtHevcEncOptions& options) {
  // Only the first equals sign splits, so a=b=c has the name a and the value b=c. Without one, the
  // whole text is the name and the value is empty.
  const size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  const OptionInfo* const option = H265Enc::FindOption(name);
  if (!option) throw Refusal("--set: there is no option " + name + "; --help lists them");

  const std::vector<uint32_t> values =
      ParseOptionValues(*option, equals == assignment.npos ? "" : assignment.substr(equals + 1));
  // The span points into `options`, and its length is how many numbers the option takes. The copy
  // below checks no bounds, so the sizes must be compared first. Setting an option again
  // overwrites the earlier values.
  const std::span<uint16_t> fields = option->values(options);
  if (values.size() != fields.size()) {
    throw Refusal("--set " + assignment + ": expected " + name + "=" + ValueForm(*option));
  }
  std::ranges::copy(values, fields.begin());
}

std::string HelpFooter() {
  std::ostringstream text;
  text << "Coding options for --set (0 leaves the choice to the preset):\n";
  for (const OptionInfo& option : H265Enc::kOptions) {
    // The name and its form are joined before the padding, since `setw` applies only to the next
    // item written and has to be repeated for each row.
    text << "  " << std::left << std::setw(kHelpColumn) << std::string(option.name) + "=" + ValueForm(option)
         << option.help << '\n';
  }
  text << "\nExit status: 0 success, 1 failure while running, 2 bad arguments, unsupported input or refused settings.";
  return text.str();
}

// The registered functions hold `this` and references to members, so an object must stay where it
// was built until parsing is over.
class CommandLine {
 public:
  CommandLine() : app_("Encodes 8-bit 4:2:0 video to an HEVC (H.265) Main-profile stream.", "zvxenc") {
    // On Windows, CLI11 would by default also read words that start with a slash as options.
    app_.allow_windows_style_options(false);
    // The footer indents its rows by two, so this width lines CLI11's descriptions up with those
    // of the footer.
    app_.get_formatter()->column_width(kHelpColumn + 2);
    app_.footer(HelpFooter);
    AddFiles();
    AddRateControl();
    AddStructure();
    AddSearch();
  }

  std::optional<Arguments> Parse(const std::vector<std::string>& words, std::ostream& out) try {
    // CLI11 expects a vector of words in reverse order, last word first.
    app_.parse(std::vector<std::string>(words.rbegin(), words.rend()));
    // Without `--size` the optional stays empty. The handlers below go from special to general:
    // `CallForHelp` and `ExtrasError` are both kinds of `ParseError`, so its handler must come
    // last.
    if (app_.count("--size") != 0) arguments_.rawFormat = rawFormat_;
    SettleRateControl();
    return arguments_;
  } catch (const CLI::CallForHelp&) {
    out << app_.help();
    return std::nullopt;
  } catch (const CLI::ExtrasError&) {
    // CLI11's message lists them backwards.
    std::string extras;
    for (const std::string& word : app_.remaining()) extras += " " + word;
    throw Refusal("not expected:" + extras + "; see --help");
  } catch (const CLI::ParseError& error) {
    throw Refusal(std::string(error.what()) + "; see --help");
  }

 private:
  void AddFiles() {
    group_ = "Input and output";
    AddName("-i,--input", "Y4M, or raw planar with --size; - is standard input", arguments_.input)->required();
    AddName("-o,--output", "the stream; - is standard output", arguments_.output)->required();
    AddName("--recon", "also write the reconstructed frames, raw planar", arguments_.recon);
    // The minimum of 1 refuses a limit of no frames; leaving the option out keeps the default,
    // which is no limit.
    AddNumber("--frames", "N", "encode no more than the first N frames", arguments_.frameLimit, 1);
    CLI::Option* const size =
        Add("--size", "WxH", "the size of raw input", [this](auto text) { return SetSize(text, rawFormat_); });
    // `Parse` passes `rawFormat_` on only with `--size`, so a rate given without it would be lost;
    // `needs` makes CLI11 refuse that instead.
    Add("--fps", "N[/D]", "the frame rate of raw input; 30 by default", [this](auto text) {
      return SetFrameRate(text, rawFormat_.frameRate);
    })->needs(size);
  }

  void AddRateControl() {
    group_ = "Rate control";
    Rates& rates = arguments_.rates;
    CLI::Option* const qp = Add("--qp", "I[,P,B]", "constant QP, 0 to 51; the default is 27,28,28",
                                [this](auto text) { return SetQps(text, arguments_.codec); });
    // `--cbr` and `--vbr` share one target, which works because they exclude each other. Their
    // minimum of 1 lets `SettleRateControl` read a target of 0 as neither being given.
    CLI::Option* const cbr = AddNumber("--cbr", "KBPS", "constant bit rate", rates.target, 1)->excludes(qp);
    AddNumber("--vbr", "KBPS", "variable bit rate with this mean", rates.target, 1)->excludes(qp, cbr);
    AddNumber("--max-rate", "KBPS", "with --vbr, the highest rate at which the decoder's buffer fills", rates.maximum);
    AddNumber("--buffer", "KB", "the size of the decoder's buffer", rates.bufferSize);
    AddNumber("--delay", "KB", "what the buffer holds when decoding starts", rates.initialDelay);
  }

  void AddStructure() {
    group_ = "Stream structure";
    zvxCodecConfig& codec = arguments_.codec;
    AddNumber("--gop", "N", "frames from one I frame to the next", codec.gopSize);
    AddNumber("--ref-dist", "N", "frames from one I or P frame to the next; 1 means no B frames", codec.gopRefDistance);
    AddNumber("--idr-interval", "N", "other I frames between two IDR frames; 0 makes all of them IDR",
              codec.idrInterval);
    AddGopFlag("--closed-gop", "end each GOP with a P frame; no effect with BPyramid or --fixed-gop", kGopClosed);
    AddGopFlag("--fixed-gop", "B frames never turn into P frames; no effect with BPyramid", kGopFixedPattern);
    AddNumber("--refs", "N", "reference frames", codec.refFrameCount);
    AddNumber("--slices", "N", "slices per frame", codec.sliceCount);
    Add("--level", "N[.N]", "the level, such as 4.1; raised if the stream needs more",
        [&codec](auto text) { return SetLevel(text, codec.level); });
  }

  void AddSearch() {
    group_ = "Speed and quality";
    // The range in the form is only text for the help; the constant is what bounds the value.
    AddNumber("--usage", "0..7", "the preset: 1 compresses best, 7 is fastest, 0 is balanced",
              arguments_.codec.targetUsage, 0, H265Enc::kMaxTargetUsage);
    AddNumber("--threads", "N", "threads that share a frame; by default one per processor",
              arguments_.options.ThreadCount);
    // This never returns false: `SetOption` throws its own refusal, which names the option and the
    // form it expects.
    const auto set = [this](const std::string& text) {
      SetOption(text, arguments_.options);
      return true;
    };
    Add("--set", "NAME=VALUE", "one of the coding options below; may be repeated", set, /*repeatable=*/true);
  }

  // Runs after CLI11 has taken every option, because it compares options that may come in any
  // order.
  void SettleRateControl() {
    zvxCodecConfig& codec = arguments_.codec;
    // At a constant rate the target is the maximum, and the encoder reads no other.
    if (app_.count("--max-rate") != 0 && app_.count("--vbr") == 0) throw Refusal("--max-rate needs --vbr");
    if (arguments_.rates.target != 0) {
      codec.rateControlMethod = app_.count("--cbr") != 0 ? kRateControlCbr : kRateControlVbr;
      return;
    }
    if (app_.count("--delay") != 0) throw Refusal("--delay needs --cbr or --vbr");
    codec.rateControlMethod = kRateControlConstantQp;
    // The count is tested rather than the values, because `--qp 0` is a valid choice that leaves
    // all three at 0 and must not be replaced by the defaults.
    if (app_.count("--qp") != 0) return;
    codec.qpI = kDefaultQpI;
    codec.qpP = codec.qpB = kDefaultQpPAndB;
  }

  // `take` says whether a value has the `form`. Only a `repeatable` option may be given more than once.
  CLI::Option* Add(const std::string& name, const std::string& form, const std::string& help,
                   const std::function<bool(const std::string&)>& take, bool repeatable = false) {
    // Messages use the long name: "-i,--input" gives "--input". Without a comma, `rfind` returns
    // `npos`, and adding 1 wraps it to 0, which keeps the whole name.
    const std::string longName = name.substr(name.rfind(',') + 1);
    // Everything is captured by copy, since the function runs during parsing, long after the
    // parameters of `Add` are gone.
    const auto takeAll = [=](const CLI::results_t& values) {
      if (values.size() > 1 && !repeatable) throw Refusal(longName + " is given more than once; see --help");
      for (const std::string& value : values) {
        // Throwing here, rather than returning false, replaces CLI11's general conversion error
        // with a message that shows the expected form.
        if (!take(value)) throw Refusal(longName + " " + value + ": not a valid value for " + form + "; see --help");
      }
      return true;
    };
    // `take_all` passes all occurrences to `takeAll` in one call, which is how it can detect
    // repeats. The heading is read from `group_` now, so each section sets it before adding its
    // options.
    return app_.add_option(name, takeAll, help)->take_all()->type_name(form)->group(group_);
  }

  CLI::Option* AddName(const std::string& name, const std::string& help, std::string& target) {
    // Stores the name and refuses an empty one in the same expression.
    return Add(name, "FILE", help, [&target](const std::string& text) { return !(target = text).empty(); });
  }

  // CLI11's own conversion would read 010 as 8.
  template <typename Number>
  CLI::Option* AddNumber(const std::string& name, const std::string& form, const std::string& help, Number& target,
                         uint32_t minimum = 0,
                         uint32_t maximum = static_cast<uint32_t>(std::numeric_limits<Number>::max())) {
    // `target` is held by reference and must outlive the parse; the limits are copied. The default
    // maximum is the largest value of the field's type, cut to 32 bits: 65535 for a 16-bit field,
    // 4294967295 for the 64-bit frame limit. A list such as 1,2 is refused by its size.
    return Add(name, form, help, [=, &target](const std::string& text) {
      const std::vector<uint32_t> numbers = ParseNumbers(text, ',', maximum);
      if (numbers.size() != 1 || numbers.front() < minimum) return false;
      target = static_cast<Number>(numbers.front());
      return true;
    });
  }

  void AddGopFlag(const std::string& name, const std::string& help, uint16_t flag) {
    // The bit is added to those already set, so both GOP flags can be given together.
    app_.add_flag_callback(
            name, [this, flag] { arguments_.codec.gopFlags |= flag; }, help)
        ->group(group_);
  }

  CLI::App app_;
  std::string group_;  // the heading under which the help lists the options that are being added
  Arguments arguments_;
  VideoFormat rawFormat_;
};

}  // namespace

std::optional<Arguments> ParseArguments(const std::vector<std::string>& words, std::ostream& out) {
  // The temporary lives until `Parse` has returned its copy of the arguments, and a new one for
  // each call keeps the option counts and values of one parse out of the next.
  return CommandLine().Parse(words, out);
}

}  // namespace Host
