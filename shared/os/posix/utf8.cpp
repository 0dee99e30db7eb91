#include "shared/os/posix/utf8.h"

#include <exception>
#include <filesystem>

namespace Kelp::Native {

// A path converts between the Unicode encodings whatever the locale, and throws on ill-formed text.

std::optional<std::string> ToUtf8(std::u16string_view text) try {
  return std::filesystem::path(text).native();
} catch (const std::exception&) {
  return std::nullopt;
}

std::optional<std::u16string> ToUtf16(std::string_view text) try {
  return std::filesystem::path(text).u16string();
} catch (const std::exception&) {
  return std::nullopt;
}

}  // namespace Kelp::Native
