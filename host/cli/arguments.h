// The command line of zvxenc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "h265/src/params/option_table.h"
#include "host/cli/video_reader.h"
#include "zvx/video_config.h"

namespace Host {

// In place of a file name.
inline constexpr std::string_view kStandardStream = "-";

// Arguments are UTF-8 on Windows, where a path would take plain characters for those of the code page.
inline std::filesystem::path ToPath(std::string_view name) { return std::u8string(name.begin(), name.end()); }

// In kbit/s and KB, not yet scaled to the plug-in's 16-bit fields. 0 is unset.
struct Rates {
  uint32_t target = 0;
  uint32_t maximum = 0;
  uint32_t bufferSize = 0;
  uint32_t initialDelay = 0;
};

struct Arguments {
  std::string input;
  std::string output;
  std::string recon;  // empty for none

  uint64_t frameLimit = UINT64_MAX;
  std::optional<VideoFormat> rawFormat;
  zvxCodecConfig codec{};  // without the format and the rates
  Rates rates;
  zvxExtHevcEncOptions options = H265Enc::UnsetOptions();
};

// `words` are without the program's name. Gives nothing when they asked for the help, which goes to `out`. Only the
// form of the values is checked here; their limits are the plug-in's to judge. Throws Refusal.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& words, std::ostream& out);

}  // namespace Host
