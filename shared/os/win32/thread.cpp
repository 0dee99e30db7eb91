// Threads, processors and time on Windows.
#include <process.h>
#include <windows.h>
// Needs <windows.h> first.
#include <mmsystem.h>

#include <memory>
#include <new>

#include "shared/os/clock.h"
#include "shared/os/native.h"

namespace Kelp::Native {
namespace {

struct WindowsThread {
  kelp_thread_proc procedure;
  void* argument;
  HANDLE handle = nullptr;
};

unsigned __stdcall RunThread(void* record) {
  const auto& thread = *static_cast<WindowsThread*>(record);
  return thread.procedure(thread.argument);
}

}  // namespace

void* StartThread(kelp_thread_proc procedure, void* argument) {
  std::unique_ptr<WindowsThread> thread(new (std::nothrow) WindowsThread{procedure, argument});
  if (!thread) return nullptr;
  thread->handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunThread, thread.get(), 0, nullptr));
  return thread->handle ? thread.release() : nullptr;
}

void JoinThread(void* thread) { WaitForSingleObject(static_cast<WindowsThread*>(thread)->handle, INFINITE); }

void CloseThread(void* thread) {
  const std::unique_ptr<WindowsThread> owned(static_cast<WindowsThread*>(thread));
  CloseHandle(owned->handle);
}

}  // namespace Kelp::Native

uint32_t kelp_get_cpu_count() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

void Kelp::YieldThread() { Sleep(0); }

uint32_t Kelp::Milliseconds() { return timeGetTime(); }
