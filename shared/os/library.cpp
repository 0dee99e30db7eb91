#include "shared/os/library.h"

#include "shared/os/native.h"

namespace Kelp {

Library Library::Load(const std::filesystem::path& file) {
  // Given a relative name, the system would go searching for it.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error).make_preferred();
  Library library;
  if (!error) library.handle_.reset(Native::LibraryOpen(absolute));
  return library;
}

Library Library::LoadFromSystemFolder(const std::filesystem::path& name) {
  const std::filesystem::path folder = Native::SystemLibraryFolder();
  return folder.empty() ? Library() : Load(folder / name.filename());
}

void* Library::Find(const char* name) const { return handle_ ? Native::LibraryFind(handle_.get(), name) : nullptr; }

void Library::Unloader::operator()(void* handle) const { Native::LibraryClose(handle); }

const void* ThisModule() {
  static constexpr char kAnchor = 0;
  return Native::ModuleOf(&kAnchor);
}

std::filesystem::path ModuleFolderOf(const void* address) { return ModuleFileOf(address).parent_path(); }

}  // namespace Kelp
