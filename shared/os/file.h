// Unbuffered, stdio-like access to files by UTF-16 name. A record belongs to one user at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kelp {

// Origins of kelp_file_seek. Any other value means kSeekCurrent.
enum SeekOrigin : int32_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

enum FileAttribute : uint32_t { kFileNormal = 1, kFileDirectory = 2, kFileHidden = 8 };

inline constexpr intptr_t kInvalidFileHandle = -1;

}  // namespace Kelp

struct kelp_file {
  intptr_t handle = Kelp::kInvalidFileHandle;
  uint64_t size = 0;        // as found just before the file was opened
  uint32_t attributes = 0;  // likewise
  bool temporary = false;   // closing deletes the file
  std::u16string name;
};

// Mode letters: 'r' reads an existing file; 'w' creates or truncates one for writing; 'a' opens or creates one for
// both and starts at its end (later writes go wherever the position is); '+' adds reading and writing; 'l' bypasses the
// system's cache; others are ignored. A file that is open for writing cannot be opened again. Null on failure.
kelp_file* kelp_file_open(const char16_t* name, const char16_t* mode);

// Returns 0, or 1 on failure.
int32_t kelp_file_seek(kelp_file* file, int64_t offset, int32_t origin);

// Both return the number of whole elements transferred, 0 on failure.
size_t kelp_file_read(void* buffer, size_t elementSize, size_t count, kelp_file* file);
size_t kelp_file_write(const void* buffer, size_t elementSize, size_t count, kelp_file* file);

// Frees the record and returns 1; 0 for a null or invalid record.
int32_t kelp_file_close(kelp_file* file);

// Stores the size and adds to the attribute bits; one of the two may be null. Returns 1, or 0 on failure.
int32_t kelp_file_info(const char16_t* name, uint64_t* size, uint32_t* attributes);

namespace Kelp {

struct FileCloser {
  void operator()(kelp_file* file) const { kelp_file_close(file); }
};

using File = std::unique_ptr<kelp_file, FileCloser>;

}  // namespace Kelp
