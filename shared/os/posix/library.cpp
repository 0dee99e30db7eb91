// Shared objects through the GNU C library's loader. A module's handle is its base address.
#include "shared/os/library.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <link.h>

#include <climits>

#include "shared/os/native.h"

namespace Kelp::Native {

void* LibraryOpen(const std::filesystem::path& absoluteFile) {
  return dlopen(absoluteFile.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibraryFind(void* library, const char* symbol) { return dlsym(library, symbol); }

void LibraryClose(void* library) { dlclose(library); }

// The version text lies within the C library.
std::filesystem::path SystemLibraryFolder() { return ModuleFolderOf(gnu_get_libc_version()); }

const void* ModuleOf(const void* address) {
  Dl_info info;
  return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

}  // namespace Kelp::Native

std::filesystem::path Kelp::ModuleFileOf(const void* address) {
  Dl_info info;
  void* entry = nullptr;
  if (!dladdr1(address, &info, &entry, RTLD_DL_LINKMAP)) return {};
  const std::filesystem::path name = static_cast<link_map*>(entry)->l_name;
  if (name.is_absolute()) return name;
  std::error_code error;
  if (name.empty()) return std::filesystem::read_symlink("/proc/self/exe", error);
  // The name was relative to the working directory of the time; the loader remembers where that was.
  char origin[PATH_MAX];
  if (!name.has_parent_path() || dlinfo(entry, RTLD_DI_ORIGIN, origin) != 0) return {};
  return origin / name.filename();
}
