/*
 * Loads a small module from the program's own folder, looks up its symbols and asks which file an
 * address belongs to. `Library` unloads the module at the end of its scope, so afterwards the
 * saved pointer serves as a mere address and must not be followed. The second test shows that a
 * bare name is not searched for.
 */
#include "shared/os/library.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Kelp::Library;
using OwnModuleFunction = const void* (*)();

fs::path ProgramFolder() { return Kelp::ModuleFolderOf(Kelp::ThisModule()); }

TEST(Library, LoadsByPathAndKnowsWhereModulesLie) {
  EXPECT_EQ(Kelp::ModuleFileOf(Kelp::ThisModule()).stem(), "os_test");
  const void* module = nullptr;
  {
    const Library library = Library::Load(ProgramFolder() / TEST_MODULE_NAME);
    ASSERT_TRUE(library);
    EXPECT_EQ(library.Symbol<OwnModuleFunction>("Missing"), nullptr);
    const auto ownModule = library.Symbol<OwnModuleFunction>("OwnModule");
    ASSERT_NE(ownModule, nullptr);
    module = ownModule();
    // The function runs inside the loaded module and answers that module, not the program.
    EXPECT_NE(module, Kelp::ThisModule());
    EXPECT_EQ(Kelp::ModuleFileOf(module), ProgramFolder() / TEST_MODULE_NAME);
    EXPECT_EQ(Kelp::ModuleFolderOf(reinterpret_cast<const void*>(ownModule)), ProgramFolder());
  }
  EXPECT_TRUE(Kelp::ModuleFileOf(module).empty()) << "still loaded";
}

TEST(Library, NeverSearches) {
#ifdef _WIN32
  const char* const systemLibrary = "version.dll";
#else
  const char* const systemLibrary = "libm.so.6";
#endif
  const fs::path workingFolder = fs::current_path();
  // With the program's folder as the working folder, a search there would find the module.
  fs::current_path(ProgramFolder());
  EXPECT_TRUE(Library::LoadFromSystemFolder(systemLibrary));
  EXPECT_FALSE(Library::LoadFromSystemFolder(TEST_MODULE_NAME));
  EXPECT_FALSE(Library::LoadFromSystemFolder(ProgramFolder() / TEST_MODULE_NAME));
  const Library missing = Library::Load(systemLibrary);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Symbol<OwnModuleFunction>("malloc"), nullptr);
  fs::current_path(workingFolder);
}

}  // namespace
