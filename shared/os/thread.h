// Threads, the processor count, and the two ways in which a spinning thread gives way.
#pragma once

#include <cstdint>

#include "shared/os/mutex.h"

// The result is the thread's exit code.
using kelp_thread_proc = uint32_t (*)(void* argument);

// Several threads may create and join through one record at once.
struct kelp_thread {
  void* handle = nullptr;
  kelp_mutex guard;  // made on first use; the record's owner ends it with kelp_mutex_destroy
  int32_t joiners = 0;
};

// Clears the record without closing anything.
void kelp_thread_init(kelp_thread* thread);
// Joins the record's earlier thread, if any, then starts a new one. Returns 1 when it started, else 0.
int32_t kelp_thread_create(kelp_thread* thread, kelp_thread_proc procedure, void* argument);
// Joins the thread without a time limit. Returns 0.
int32_t kelp_thread_wait(kelp_thread* thread);

// At least 1. On POSIX, the processors of the affinity mask.
uint32_t kelp_get_cpu_count();

namespace Kelp {

// Owns a thread record, and joins its thread when destroyed.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  virtual ~Thread();

  kelp_thread* Record() { return &record_; }

 private:
  kelp_thread record_;
};

// A zero-length sleep: offers the rest of the time slice to another thread.
void YieldThread();

// Tells the processor that this is a spin loop.
[[gnu::always_inline]] inline void Pause() { __builtin_ia32_pause(); }

}  // namespace Kelp
