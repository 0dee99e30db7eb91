// What tracing needs of an operating system: a store of settings and a provider of events. Windows has the registry
// and Event Tracing for Windows; POSIX has a text file for each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kelp::Native {

enum class SettingsKey { kUser, kUserCategories, kMachine };

// A setting of another type counts as absent, as does one of more than `capacity` characters with its terminators.
// All three may throw std::bad_alloc.
std::optional<uint32_t> ReadNumberSetting(SettingsKey key, const std::u16string& name);
std::u16string ReadTextSetting(SettingsKey key, const std::u16string& name, size_t capacity);
std::vector<std::u16string> ReadListSetting(SettingsKey key, const std::u16string& name, size_t capacity);

// A list ends before its first empty entry.
inline std::vector<std::u16string> SplitList(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> entries;
  while (!text.empty() && text.front() != separator) {
    entries.emplace_back(text.substr(0, text.find(separator)));
    text.remove_prefix(std::min(text.size(), entries.back().size() + 1));
  }
  return entries;
}

enum class TraceOpcode : uint8_t {
  kBegin = 1,
  kEnd = 2,
  kLabel = 3,
  kInteger = 16,
  kDouble = 17,
  kPointer = 18,
  kText = 19,
  kBlock = 20,
};

struct TraceEvent {
  uint16_t id;
  uint8_t level;
  TraceOpcode opcode;
  uint16_t task;  // the source line
  uint64_t keyword;
};

// `setting` is the text that switched tracing on. Returns the provider's handle, or 0.
uint64_t RegisterProvider(const std::u16string& setting);
void UnregisterProvider(uint64_t provider);
bool IsEventEnabled(uint64_t provider, const TraceEvent& event);
// `payload` follows the label; a text includes its terminator.
bool WriteEvent(uint64_t provider, const TraceEvent& event, const char* label, std::span<const char> payload);

}  // namespace Kelp::Native
