// The three files of a run. The name `kStandardStream` stands for the stream that is passed with it.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "host/cli/arguments.h"

namespace Host {

// Throws Refusal when two of the names lead to one file, by whatever path or link.
void CheckFilesDiffer(const Arguments& arguments);

class InputFile {
 public:
  // Throws Refusal.
  InputFile(const std::string& name, std::streambuf& standardInput);

  const std::string& Name() const { return name_; }
  std::streambuf& Bytes() { return bytes_; }
  // Nothing for a pipe or a device.
  std::optional<uint64_t> Size() const { return size_; }

 private:
  const std::string name_;
  std::filebuf file_;
  std::streambuf& bytes_;
  std::optional<uint64_t> size_;
};

// Every operation throws std::system_error on failure.
class OutputFile {
 public:
  // Replaces the file. A file that is there keeps its bytes until the first write, so that a run that writes nothing
  // leaves it as it was.
  OutputFile(const std::string& name, std::streambuf& standardOutput);

  // Hands the bytes to the system at once, for a reader at the other end of a pipe.
  void Write(std::span<const uint8_t> bytes);
  void Close();

 private:
  const std::string name_;
  std::filebuf file_;
  std::streambuf& bytes_;
  bool emptiesAtFirstWrite_ = false;
};

// The plug-in writes the reconstructed frames itself, replacing the file at the first frame that it codes, and keeps
// quiet about failures, so the host watches the file. Every operation throws std::runtime_error, and does nothing when
// the name is empty.
class ReconFile {
 public:
  // Opens the file, and creates it if need be, but leaves its bytes alone.
  ReconFile(const std::string& name, uint64_t frameBytes);

  void CheckHolds(uint64_t frames) const;

 private:
  const std::string name_;
  const uint64_t frameBytes_;
};

}  // namespace Host
