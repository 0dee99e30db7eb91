// Dynamic-link libraries on Windows.
#include "shared/os/library.h"

#include <windows.h>

#include <string>

#include "shared/os/native.h"

namespace Kelp::Native {
namespace {

// Calls `query(buffer, capacity)`, which answers the length of the path that it wrote.
template <typename Query>
std::filesystem::path QueryPath(Query query) {
  constexpr DWORD kLongestPath = 32768;
  std::wstring path(kLongestPath, L'\0');
  const DWORD length = query(path.data(), kLongestPath);
  return path.substr(0, length < kLongestPath ? length : 0);
}

HMODULE HandleOf(const void* address) {
  constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  HMODULE module = nullptr;
  return address && GetModuleHandleExW(kFlags, static_cast<const wchar_t*>(address), &module) ? module : nullptr;
}

}  // namespace

void* LibraryOpen(const std::filesystem::path& absoluteFile) {
  // The flags keep the working directory out of the search for the library's own imports.
  return LoadLibraryExW(absoluteFile.c_str(), nullptr,
                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void* LibraryFind(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

void LibraryClose(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::filesystem::path SystemLibraryFolder() { return QueryPath(GetSystemDirectoryW); }

const void* ModuleOf(const void* address) { return HandleOf(address); }

}  // namespace Kelp::Native

std::filesystem::path Kelp::ModuleFileOf(const void* address) {
  const HMODULE module = Native::HandleOf(address);
  if (!module) return {};
  return Native::QueryPath(
      [module](wchar_t* path, DWORD capacity) { return GetModuleFileNameW(module, path, capacity); });
}
