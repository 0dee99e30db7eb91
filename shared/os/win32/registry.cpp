// The trace settings on Windows: values in the registry.
#include <windows.h>

#include "shared/os/native_trace.h"
#include "shared/os/win32/wide.h"

namespace Kelp::Native {
namespace {

constexpr wchar_t kTracingKey[] = L"Software\\Orvek\\Vistrel\\Tracing";
constexpr wchar_t kCategoriesKey[] = L"Software\\Orvek\\Vistrel\\Tracing\\Categories";

// Returns the size of the value in bytes; 0 when it is absent, of another type or too large.
DWORD ReadValue(SettingsKey key, const std::u16string& name, DWORD type, void* buffer, DWORD bytes) {
  HKEY opened;
  if (RegOpenKeyExW(key == SettingsKey::kMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    key == SettingsKey::kUserCategories ? kCategoriesKey : kTracingKey, 0, KEY_QUERY_VALUE,
                    &opened) != ERROR_SUCCESS) {
    return 0;
  }
  DWORD foundType = REG_NONE;
  const LSTATUS status =
      RegQueryValueExW(opened, Wide(name.c_str()), nullptr, &foundType, static_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS && foundType == type ? bytes : 0;
}

// The characters as stored: the registry does not promise a terminator.
std::u16string ReadCharacters(SettingsKey key, const std::u16string& name, DWORD type, size_t capacity) {
  std::u16string text(capacity, u'\0');
  text.resize(ReadValue(key, name, type, text.data(), capacity * sizeof(char16_t)) / sizeof(char16_t));
  return text;
}

}  // namespace

std::optional<uint32_t> ReadNumberSetting(SettingsKey key, const std::u16string& name) {
  uint32_t number = 0;
  if (ReadValue(key, name, REG_DWORD, &number, sizeof(number)) != sizeof(number)) return std::nullopt;
  return number;
}

std::u16string ReadTextSetting(SettingsKey key, const std::u16string& name, size_t capacity) {
  const std::u16string text = ReadCharacters(key, name, REG_SZ, capacity);
  return text.substr(0, text.find(u'\0'));
}

std::vector<std::u16string> ReadListSetting(SettingsKey key, const std::u16string& name, size_t capacity) {
  return SplitList(ReadCharacters(key, name, REG_MULTI_SZ, capacity), u'\0');
}

}  // namespace Kelp::Native
