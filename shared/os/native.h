// What the system layer needs of an operating system; posix/ and win32/ each define all of it. The layer's portable
// half has checked the arguments: no pointer is null and every handle is open. Nothing outside the layer calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "shared/os/file.h"
#include "shared/os/mutex.h"
#include "shared/os/status.h"
#include "shared/os/thread.h"

namespace Kelp::Native {

void InitSection(CriticalSection& section);
void DeleteSection(CriticalSection& section);
bool TryEnterSection(CriticalSection& section);
void EnterSection(CriticalSection& section);
void LeaveSection(CriticalSection& section);

// Events and semaphores are both "waitables". One may be closed while a thread waits on it. Null on failure.
void* NewEvent(bool manualReset, bool initiallySet);
void* NewSemaphore(uint32_t tokens);
bool SignalEvent(void* event);
bool ClearEvent(void* event);
bool ReturnToken(void* semaphore);
Status Wait(void* waitable, uint32_t milliseconds);
void CloseWaitable(void* waitable);

// Null on failure.
void* StartThread(kelp_thread_proc procedure, void* argument);
// Any number of threads may join at once.
void JoinThread(void* thread);
void CloseThread(void* thread);

struct OpenMode {
  enum class Disposition { kNone, kOpenExisting, kOpenOrCreate, kCreateOrTruncate };

  Disposition disposition = Disposition::kNone;
  bool read = false;
  bool write = false;
  bool shareReading = false;
  bool uncached = false;
};

struct FileFacts {
  uint64_t size;
  uint32_t attributes;
};

// kInvalidFileHandle on failure.
intptr_t FileOpen(const char16_t* name, const OpenMode& mode);
bool FileSeek(intptr_t file, int64_t offset, SeekOrigin origin);
// Both may transfer fewer bytes than asked for; a read answers 0 at the end of the file.
std::optional<uint32_t> FileRead(intptr_t file, void* buffer, uint32_t bytes);
std::optional<uint32_t> FileWrite(intptr_t file, const void* buffer, uint32_t bytes);
void FileClose(intptr_t file);
void FileDelete(const char16_t* name);
std::optional<FileFacts> FileDescribe(const char16_t* name);

// Null on failure.
void* LibraryOpen(const std::filesystem::path& absoluteFile);
void* LibraryFind(void* library, const char* symbol);
void LibraryClose(void* library);
// Empty on failure.
std::filesystem::path SystemLibraryFolder();
// Null when no module holds the address.
const void* ModuleOf(const void* address);

}  // namespace Kelp::Native
