// Strict reading of the decimal numbers in arguments and file headers.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Host {

// The numbers between the separators. Empty when the text holds anything else, or a number above `maximum`.
inline std::vector<uint32_t> ParseNumbers(std::string_view text, char separator, uint32_t maximum = UINT32_MAX) {
  std::vector<uint32_t> numbers;
  const char* const end = text.data() + text.size();
  for (const char* first = text.data();;) {
    const auto [next, error] = std::from_chars(first, end, numbers.emplace_back());
    if (error != std::errc() || numbers.back() > maximum) return {};
    if (next == end) return numbers;
    if (*next != separator) return {};
    first = next + 1;
  }
}

}  // namespace Host
