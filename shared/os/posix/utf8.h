// UTF-16 names as the bytes that a POSIX system expects, and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Kelp::Native {

// Neither gives a result for ill-formed text, or when memory runs out.
std::optional<std::string> ToUtf8(std::u16string_view text);
std::optional<std::u16string> ToUtf16(std::string_view text);

}  // namespace Kelp::Native
