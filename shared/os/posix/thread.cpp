// Threads, processors and time on POSIX.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>

#include "shared/os/clock.h"
#include "shared/os/native.h"

namespace Kelp::Native {
namespace {

struct PosixThread {
  kelp_thread_proc procedure;
  void* argument;
  pthread_t id = {};
  std::once_flag joined = {};  // a POSIX thread can be joined once only
};

void* RunThread(void* handle) {
  const auto& thread = *static_cast<PosixThread*>(handle);
  return reinterpret_cast<void*>(uintptr_t{thread.procedure(thread.argument)});
}

}  // namespace

void* StartThread(kelp_thread_proc procedure, void* argument) {
  std::unique_ptr<PosixThread> thread(new (std::nothrow) PosixThread{procedure, argument});
  return thread && pthread_create(&thread->id, nullptr, RunThread, thread.get()) == 0 ? thread.release() : nullptr;
}

void JoinThread(void* handle) {
  auto& thread = *static_cast<PosixThread*>(handle);
  std::call_once(thread.joined, [&] { pthread_join(thread.id, nullptr); });
}

void CloseThread(void* handle) { delete static_cast<PosixThread*>(handle); }

}  // namespace Kelp::Native

uint32_t kelp_get_cpu_count() {
  cpu_set_t allowed;
  const long count =
      sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<uint32_t>(std::max(count, 1L));
}

void Kelp::YieldThread() { sched_yield(); }

uint32_t Kelp::Milliseconds() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1));
}
