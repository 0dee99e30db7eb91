// Files on POSIX. Advisory locks stand for the sharing modes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/os/native.h"
#include "shared/os/posix/utf8.h"

namespace Kelp::Native {
namespace {

using Disposition = OpenMode::Disposition;

int OpenFlags(const OpenMode& mode) {
  const int access = !mode.write ? O_RDONLY : mode.read ? O_RDWR : O_WRONLY;
  return access | O_CLOEXEC | (mode.disposition == Disposition::kOpenExisting ? 0 : O_CREAT) |
         (mode.uncached ? O_DIRECT : 0);
}

// Truncates last, so that a refused open leaves the other user's data alone.
bool Claim(int file, const OpenMode& mode) {
  struct stat facts;
  if (fstat(file, &facts) != 0 || S_ISDIR(facts.st_mode)) return false;
  if (!S_ISREG(facts.st_mode)) return true;
  const int lock = mode.shareReading && !mode.write ? LOCK_SH : LOCK_EX;
  if (flock(file, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  return mode.disposition != Disposition::kCreateOrTruncate || ftruncate(file, 0) == 0;
}

std::optional<uint32_t> Moved(ssize_t result) {
  return result < 0 ? std::nullopt : std::optional(static_cast<uint32_t>(result));
}

bool IsHidden(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  return name.starts_with('.') && name != "." && name != "..";
}

}  // namespace

intptr_t FileOpen(const char16_t* name, const OpenMode& mode) {
  const auto path = ToUtf8(name);
  const int file = path ? TEMP_FAILURE_RETRY(open(path->c_str(), OpenFlags(mode), DEFFILEMODE)) : -1;
  if (file < 0) return kInvalidFileHandle;
  if (Claim(file, mode)) return file;
  close(file);
  return kInvalidFileHandle;
}

bool FileSeek(intptr_t file, int64_t offset, SeekOrigin origin) {
  static_assert(kSeekStart == SEEK_SET && kSeekCurrent == SEEK_CUR && kSeekEnd == SEEK_END);
  return lseek(static_cast<int>(file), offset, origin) >= 0;
}

std::optional<uint32_t> FileRead(intptr_t file, void* buffer, uint32_t bytes) {
  return Moved(TEMP_FAILURE_RETRY(read(static_cast<int>(file), buffer, bytes)));
}

std::optional<uint32_t> FileWrite(intptr_t file, const void* buffer, uint32_t bytes) {
  return Moved(TEMP_FAILURE_RETRY(write(static_cast<int>(file), buffer, bytes)));
}

void FileClose(intptr_t file) { close(static_cast<int>(file)); }

void FileDelete(const char16_t* name) {
  if (const auto path = ToUtf8(name)) unlink(path->c_str());
}

std::optional<FileFacts> FileDescribe(const char16_t* name) {
  const auto path = ToUtf8(name);
  struct stat facts;
  if (!path || stat(path->c_str(), &facts) != 0) return std::nullopt;
  const uint32_t hidden = IsHidden(*path) ? uint32_t{kFileHidden} : 0;
  if (S_ISDIR(facts.st_mode)) return FileFacts{0, kFileDirectory | hidden};
  // As on Windows, "normal" means that no other attribute applies.
  const bool normal = S_ISREG(facts.st_mode) && !hidden;
  return FileFacts{static_cast<uint64_t>(facts.st_size), normal ? uint32_t{kFileNormal} : hidden};
}

}  // namespace Kelp::Native
