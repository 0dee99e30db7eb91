#include "shared/os/thread.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "shared/os/native.h"

namespace {

using namespace Kelp;

// A record's guard as a lockable of the standard library.
struct Guard {
  void lock() { Native::EnterSection(*section); }
  void unlock() { Native::LeaveSection(*section); }

  Native::CriticalSection* section;
};

Guard GuardOf(kelp_thread& thread) { return {std::atomic_ref(thread.guard.section).load()}; }

// Of several threads that find the record without a guard, one installs its own and the others drop theirs.
Guard MakeGuardOnce(kelp_thread& thread) {
  kelp_mutex fresh;
  if (!GuardOf(thread).section && kelp_mutex_init(&fresh) == StatusOk) {
    Native::CriticalSection* none = nullptr;
    if (!std::atomic_ref(thread.guard.section).compare_exchange_strong(none, fresh.section)) kelp_mutex_destroy(&fresh);
  }
  return GuardOf(thread);
}

// The last joiner to leave closes the handle.
void Join(kelp_thread& thread, std::unique_lock<Guard>& lock) {
  void* const handle = thread.handle;
  ++thread.joiners;
  lock.unlock();
  Native::JoinThread(handle);
  lock.lock();
  if (--thread.joiners == 0) Native::CloseThread(std::exchange(thread.handle, nullptr));
}

// Keeps the guard through the join and does not count as a joiner: creators that did would hold the count above 0 for
// each other for ever.
void Vacate(kelp_thread& thread, std::unique_lock<Guard>& lock) {
  while (thread.handle) {
    Native::JoinThread(thread.handle);
    if (thread.joiners == 0) return Native::CloseThread(std::exchange(thread.handle, nullptr));
    // The joiners are on their way out, and the last of them closes the handle.
    lock.unlock();
    YieldThread();
    lock.lock();
  }
}

}  // namespace

void kelp_thread_init(kelp_thread* thread) {
  if (thread) *thread = {};
}

int32_t kelp_thread_create(kelp_thread* thread, kelp_thread_proc procedure, void* argument) {
  if (!thread || !procedure) return 0;
  Guard guard = MakeGuardOnce(*thread);
  if (!guard.section) return 0;
  std::unique_lock lock(guard);
  Vacate(*thread, lock);
  thread->handle = Native::StartThread(procedure, argument);
  return thread->handle != nullptr;
}

int32_t kelp_thread_wait(kelp_thread* thread) {
  if (!thread) return 0;
  Guard guard = GuardOf(*thread);
  if (!guard.section) return 0;
  std::unique_lock lock(guard);
  if (thread->handle) Join(*thread, lock);
  return 0;
}

Thread::~Thread() {
  kelp_thread_wait(&record_);
  kelp_mutex_destroy(&record_.guard);
}
