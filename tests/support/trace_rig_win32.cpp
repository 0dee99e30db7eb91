/*
 * Writes trace settings to the registry while HKEY_CURRENT_USER is redirected to a private key, so
 * the user's real settings stay untouched.
 */
#include <windows.h>

#include "tests/support/trace_rig.h"

namespace {

// For the length of a test, this process sees the key below as the current user's.
constexpr char kPrivateRoot[] = "Software\\ZvxTraceTest";

void SetValue(std::string name, DWORD type, const void* data, size_t bytes) {
  std::string key = "Software\\Orvek\\Vistrel\\Tracing";
  // "Categories/NAME" becomes the value NAME in the subkey Categories; a name without a slash goes
  // into the tracing key itself.
  if (const size_t slash = name.find('/'); slash != std::string::npos) {
    key += '\\' + name.substr(0, slash);
    name.erase(0, slash + 1);
  }
  RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), name.c_str(), type, data, static_cast<DWORD>(bytes));
}

}  // namespace

TraceRig::TraceRig() {
  HKEY root;
  // Clears what a run that never reached the destructor may have left.
  RegDeleteTreeA(HKEY_CURRENT_USER, kPrivateRoot);
  RegCreateKeyA(HKEY_CURRENT_USER, kPrivateRoot, &root);
  RegOverridePredefKey(HKEY_CURRENT_USER, root);
  RegCloseKey(root);
}

TraceRig::~TraceRig() {
  // The redirection has to end first, because the private key's path starts at the real root.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegDeleteTreeA(HKEY_CURRENT_USER, kPrivateRoot);
}

void TraceRig::SetNumber(const std::string& name, uint32_t value) { SetValue(name, REG_DWORD, &value, sizeof(value)); }

void TraceRig::SetText(const std::string& name, const std::string& value) {
  SetValue(name, REG_SZ, value.c_str(), value.size() + 1);
}

void TraceRig::SetList(const std::string& name, const std::vector<std::string>& values) {
  std::string list;
  // Each item ends in a zero and one more closes the list: "a" and "bc" take 5 + 1 = 6 bytes.
  for (const std::string& value : values) list += value + '\0';
  SetValue(name, REG_MULTI_SZ, list.c_str(), list.size() + 1);
}
