// Trace settings for one test, in the place where the system's back end looks for them and nobody else does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

class TraceRig {
 public:
  TraceRig();
  ~TraceRig();

  // "Categories/NAME" is the level of a category.
  void SetNumber(const std::string& name, uint32_t value);
  void SetText(const std::string& name, const std::string& value);
  void SetList(const std::string& name, const std::vector<std::string>& values);

  // Where events go on POSIX.
  std::string OutputFile() const { return (folder_ / "events").string(); }

 private:
  ScratchFolder folder_;
};
