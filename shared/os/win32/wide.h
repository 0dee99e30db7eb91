// Windows' wide characters are UTF-16 under another name.
#pragma once

namespace Kelp::Native {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace Kelp::Native
