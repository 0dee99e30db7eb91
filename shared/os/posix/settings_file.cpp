// The trace settings on POSIX: lines of the form NAME=VALUE in the file that an environment variable names.
#include <charconv>
#include <cstdlib>
#include <fstream>

#include "shared/os/native_trace.h"
#include "shared/os/posix/utf8.h"

namespace Kelp::Native {
namespace {

// Empty when absent.
std::string ReadValue(SettingsKey key, const std::u16string& name) {
  // The settings name a file to write to, so a privileged program must not take them from its caller.
  const char* path = secure_getenv(key == SettingsKey::kMachine ? "ZVX_TRACE_MACHINE_SETTINGS" : "ZVX_TRACE_SETTINGS");
  if (!path) return {};
  const std::string prefix =
      (key == SettingsKey::kUserCategories ? "Categories/" : "") + ToUtf8(name).value_or("") + '=';
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  }
  return {};
}

}  // namespace

std::optional<uint32_t> ReadNumberSetting(SettingsKey key, const std::u16string& name) {
  const std::string text = ReadValue(key, name);
  const char* const end = text.data() + text.size();
  uint32_t number = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

std::u16string ReadTextSetting(SettingsKey key, const std::u16string& name, size_t capacity) {
  const std::u16string text = ToUtf16(ReadValue(key, name)).value_or(u"");
  return text.size() < capacity ? text : u"";
}

std::vector<std::u16string> ReadListSetting(SettingsKey key, const std::u16string& name, size_t capacity) {
  return SplitList(ReadTextSetting(key, name, capacity - 1), u',');
}

}  // namespace Kelp::Native
