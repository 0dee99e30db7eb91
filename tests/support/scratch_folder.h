// A fresh folder for one test's files, removed with all it holds.
#pragma once

#include <filesystem>
#include <string>

#include "shared/os/clock.h"

class ScratchFolder {
 public:
  ScratchFolder() { std::filesystem::create_directory(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { std::filesystem::remove_all(path_); }

  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  const std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("zvx-" + std::to_string(Kelp::TimeStampCounter()));
};
