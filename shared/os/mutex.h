// Recursive mutexes: a class with its scoped lock, and a handle record for callers that embed one.
#pragma once

#include "shared/os/status.h"

namespace Kelp::Native {

// Room for the system's recursive lock, so that no system header is needed here.
struct CriticalSection {
  void* storage[sizeof(void*) == 4 ? 6 : 5];
};

}  // namespace Kelp::Native

// Locked only through ZvxAutoMutex.
class ZvxMutex {
 public:
  ZvxMutex();
  ZvxMutex(const ZvxMutex&) = delete;
  ZvxMutex& operator=(const ZvxMutex&) = delete;
  virtual ~ZvxMutex();

 private:
  friend class ZvxAutoMutex;
  Kelp::Native::CriticalSection section_;
};

// Holds a mutex for its own lifetime, except between an Unlock and the next Lock.
class ZvxAutoMutex {
 public:
  explicit ZvxAutoMutex(ZvxMutex& mutex) : mutex_(mutex) { Lock(); }
  ZvxAutoMutex(const ZvxAutoMutex&) = delete;
  ZvxAutoMutex& operator=(const ZvxAutoMutex&) = delete;
  virtual ~ZvxAutoMutex() { Unlock(); }

  // Each does nothing when the lock is in that state already.
  Kelp::Status Lock();
  void Unlock();

 private:
  ZvxMutex& mutex_;
  bool locked_ = false;
};

namespace Kelp {

class Mutex : public ZvxMutex {};

class AutomaticKelpMutex : public ZvxAutoMutex {
 public:
  using ZvxAutoMutex::ZvxAutoMutex;
};

}  // namespace Kelp

struct kelp_mutex {
  Kelp::Native::CriticalSection* section = nullptr;
};

// Replaces a mutex that the record already holds.
Kelp::Status kelp_mutex_init(kelp_mutex* mutex);
Kelp::Status kelp_mutex_lock(kelp_mutex* mutex);
Kelp::Status kelp_mutex_unlock(kelp_mutex* mutex);
void kelp_mutex_destroy(kelp_mutex* mutex);
