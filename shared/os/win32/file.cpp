// Files on Windows.
#include <windows.h>

#include "shared/os/native.h"
#include "shared/os/win32/wide.h"

namespace Kelp::Native {
namespace {

HANDLE HandleOf(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

DWORD CreationDisposition(OpenMode::Disposition disposition) {
  switch (disposition) {
    case OpenMode::Disposition::kOpenOrCreate: return OPEN_ALWAYS;
    case OpenMode::Disposition::kCreateOrTruncate: return CREATE_ALWAYS;
    default: return OPEN_EXISTING;
  }
}

}  // namespace

intptr_t FileOpen(const char16_t* name, const OpenMode& mode) {
  const DWORD access = (mode.read ? GENERIC_READ : 0) | (mode.write ? GENERIC_WRITE : 0);
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode.uncached ? FILE_FLAG_NO_BUFFERING : 0);
  return reinterpret_cast<intptr_t>(CreateFileW(Wide(name), access, mode.shareReading ? FILE_SHARE_READ : 0, nullptr,
                                                CreationDisposition(mode.disposition), flags, nullptr));
}

bool FileSeek(intptr_t file, int64_t offset, SeekOrigin origin) {
  static_assert(kSeekStart == FILE_BEGIN && kSeekCurrent == FILE_CURRENT && kSeekEnd == FILE_END);
  return SetFilePointerEx(HandleOf(file), LARGE_INTEGER{.QuadPart = offset}, nullptr, origin);
}

std::optional<uint32_t> FileRead(intptr_t file, void* buffer, uint32_t bytes) {
  DWORD moved = 0;
  if (!ReadFile(HandleOf(file), buffer, bytes, &moved, nullptr)) return std::nullopt;
  return moved;
}

std::optional<uint32_t> FileWrite(intptr_t file, const void* buffer, uint32_t bytes) {
  DWORD moved = 0;
  if (!WriteFile(HandleOf(file), buffer, bytes, &moved, nullptr)) return std::nullopt;
  return moved;
}

void FileClose(intptr_t file) { CloseHandle(HandleOf(file)); }

void FileDelete(const char16_t* name) { DeleteFileW(Wide(name)); }

std::optional<FileFacts> FileDescribe(const char16_t* name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(name), GetFileExInfoStandard, &data)) return std::nullopt;
  FileFacts facts{uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow, 0};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_NORMAL) facts.attributes |= kFileNormal;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) facts.attributes |= kFileDirectory;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) facts.attributes |= kFileHidden;
  return facts;
}

}  // namespace Kelp::Native
