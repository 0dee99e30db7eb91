// Libraries loaded at run time, and where the loaded modules lie. Nothing here searches for a library.
#pragma once

#include <filesystem>
#include <memory>

namespace Kelp {

// Keeps a library loaded for its own lifetime. Empty when the load failed.
class Library {
 public:
  Library() = default;

  // Loads exactly this file.
  static Library Load(const std::filesystem::path& file);
  // Loads the file of this name from the folder of the system's own libraries.
  static Library LoadFromSystemFolder(const std::filesystem::path& name);

  explicit operator bool() const { return handle_ != nullptr; }

  // The exported function as a `FunctionPointer`; null when it is missing or the library is empty.
  template <typename FunctionPointer>
  FunctionPointer Symbol(const char* name) const {
    return reinterpret_cast<FunctionPointer>(Find(name));
  }

 private:
  struct Unloader {
    void operator()(void* handle) const;
  };

  void* Find(const char* name) const;

  std::unique_ptr<void, Unloader> handle_;
};

// The handle of the program or library that this code is linked into.
const void* ThisModule();

// The file, and the folder, of the program or library that holds `address`; empty when none does. A module's handle is
// an address within it.
std::filesystem::path ModuleFileOf(const void* address);
std::filesystem::path ModuleFolderOf(const void* address);

}  // namespace Kelp
