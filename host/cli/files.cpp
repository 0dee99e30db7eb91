#include "host/cli/files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/cli/refusal.h"

namespace Host {
namespace {

namespace fs = std::filesystem;

constexpr std::ios::openmode kReplace = std::ios::out | std::ios::binary | std::ios::trunc;
constexpr std::ios::openmode kKeep = std::ios::out | std::ios::binary | std::ios::app;

// As many as the system follows.
constexpr int kMostLinks = 40;

// Where the system has names for the standard streams, they lead to the file that a stream was redirected to.
fs::path PathOf(const std::string& name, const char* standardStream) {
  return name == kStandardStream ? standardStream : ToPath(name);
}

// The file that opening the path for writing would give. A link that leads nowhere yet creates the file that it names.
fs::path Resolve(const fs::path& path, std::error_code& error) {
  fs::path resolved = fs::absolute(path, error);
  for (int links = 0; links < kMostLinks && fs::is_symlink(fs::symlink_status(resolved, error)); ++links) {
    resolved = resolved.parent_path() / fs::read_symlink(resolved, error);
  }
  return fs::weakly_canonical(resolved, error);
}

// Devices and pipes may be shared. Files that do not exist yet can only be compared by their paths.
bool IsSameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::exists(a, error)) return fs::is_regular_file(a, error) && fs::equivalent(a, b, error);
  return Resolve(a, error) == Resolve(b, error) && !error;
}

std::optional<uint64_t> SizeOf(const std::string& name) {
  std::error_code error;
  const uint64_t size = fs::file_size(ToPath(name), error);
  return error ? std::nullopt : std::optional(size);
}

// The stream buffers leave the reason in errno.
[[noreturn]] void FailToWrite(const std::string& name) {
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "cannot write " + name);
}

}  // namespace

void CheckFilesDiffer(const Arguments& arguments) {
  const fs::path input = PathOf(arguments.input, "/dev/stdin"), output = PathOf(arguments.output, "/dev/stdout");
  if (IsSameFile(input, output)) throw Refusal("the output is the input");
  if (arguments.recon.empty()) return;
  if (arguments.recon == kStandardStream) throw Refusal("--recon needs a file, not standard output");
  if (IsSameFile(input, ToPath(arguments.recon))) throw Refusal("--recon is the input");
  if (IsSameFile(output, ToPath(arguments.recon))) throw Refusal("--recon is the output");
}

InputFile::InputFile(const std::string& name, std::streambuf& standardInput)
    : name_(name == kStandardStream ? "standard input" : name),
      bytes_(name == kStandardStream ? standardInput : file_) {
  if (name == kStandardStream) return;
  if (!file_.open(ToPath(name), std::ios::in | std::ios::binary)) {
    throw Refusal("cannot read " + name + ": " + std::generic_category().message(errno));
  }
  size_ = SizeOf(name);
}

OutputFile::OutputFile(const std::string& name, std::streambuf& standardOutput)
    : name_(name == kStandardStream ? "standard output" : name),
      bytes_(name == kStandardStream ? standardOutput : file_) {
  if (name == kStandardStream) return;
  // A pipe or a device is opened once, as a reader at its other end takes a close for the end of the stream.
  std::error_code error;
  emptiesAtFirstWrite_ = fs::is_regular_file(ToPath(name), error);
  if (!file_.open(ToPath(name), emptiesAtFirstWrite_ ? kKeep : kReplace)) FailToWrite(name_);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  errno = 0;
  if (std::exchange(emptiesAtFirstWrite_, false) && !(file_.close() && file_.open(ToPath(name_), kReplace))) {
    FailToWrite(name_);
  }
  const std::streamsize count = std::ssize(bytes);
  if (bytes_.sputn(reinterpret_cast<const char*>(bytes.data()), count) != count || bytes_.pubsync() != 0) {
    FailToWrite(name_);
  }
}

void OutputFile::Close() {
  if (file_.is_open() && !file_.close()) FailToWrite(name_);
}

ReconFile::ReconFile(const std::string& name, uint64_t frameBytes) : name_(name), frameBytes_(frameBytes) {
  if (name_.empty()) return;
  // Frames that are coded out of order are inserted, which takes seeking and reading back.
  if (std::error_code error; fs::is_other(ToPath(name_), error)) {
    throw std::runtime_error("cannot write " + name_ + ": --recon needs a regular file");
  }
  if (!std::filebuf().open(ToPath(name_), kKeep)) FailToWrite(name_);
}

void ReconFile::CheckHolds(uint64_t frames) const {
  if (!name_.empty() && SizeOf(name_).value_or(0) < frames * frameBytes_) {
    throw std::runtime_error("cannot write " + name_ + ": reconstructed frames are missing; is the disk full?");
  }
}

}  // namespace Host
