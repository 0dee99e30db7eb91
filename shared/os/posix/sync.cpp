// Critical sections, events and semaphores on POSIX threads.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "shared/os/native.h"

namespace Kelp::Native {
namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection));
static_assert(alignof(pthread_mutex_t) <= alignof(CriticalSection));

pthread_mutex_t* MutexOf(CriticalSection& section) { return reinterpret_cast<pthread_mutex_t*>(&section); }

// A stock of tokens. An event holds at most one, and a manual-reset event keeps it when a waiter passes.
class Waitable {
 public:
  Waitable(uint32_t tokens, uint32_t capacity, bool keepsTokens)
      : tokens_(tokens), capacity_(capacity), keepsTokens_(keepsTokens) {}

  // False when the stock is full.
  bool AddToken() {
    {
      const std::lock_guard lock(mutex_);
      if (tokens_ == capacity_) return false;
      ++tokens_;
    }
    // Outside the lock, or the waiter would wake only to block on it.
    keepsTokens_ ? available_.notify_all() : available_.notify_one();
    return true;
  }

  void Clear() {
    const std::lock_guard lock(mutex_);
    tokens_ = 0;
  }

  Status Wait(uint32_t milliseconds) {
    std::unique_lock lock(mutex_);
    const auto hasToken = [this] { return tokens_ > 0; };
    if (milliseconds == kWaitForever) {
      available_.wait(lock, hasToken);
    } else if (!available_.wait_for(lock, std::chrono::milliseconds(milliseconds), hasToken)) {
      return StatusTimeout;
    }
    if (!keepsTokens_) --tokens_;
    return StatusOk;
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  uint32_t tokens_;
  const uint32_t capacity_;
  const bool keepsTokens_;
};

// Each operation works on a reference of its own, so closing the handle does not pull the object from under it.
using Handle = std::shared_ptr<Waitable>;

Handle Share(void* handle) { return *static_cast<Handle*>(handle); }

void* NewWaitable(uint32_t tokens, uint32_t capacity, bool keepsTokens) try {
  return new Handle(std::make_shared<Waitable>(tokens, capacity, keepsTokens));
} catch (const std::bad_alloc&) {
  return nullptr;
}

}  // namespace

void InitSection(CriticalSection& section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(MutexOf(section), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteSection(CriticalSection& section) { pthread_mutex_destroy(MutexOf(section)); }
bool TryEnterSection(CriticalSection& section) { return pthread_mutex_trylock(MutexOf(section)) == 0; }
void EnterSection(CriticalSection& section) { pthread_mutex_lock(MutexOf(section)); }
void LeaveSection(CriticalSection& section) { pthread_mutex_unlock(MutexOf(section)); }

void* NewEvent(bool manualReset, bool initiallySet) { return NewWaitable(initiallySet ? 1 : 0, 1, manualReset); }
void* NewSemaphore(uint32_t tokens) { return NewWaitable(tokens, tokens, false); }

bool SignalEvent(void* event) {
  Share(event)->AddToken();
  return true;
}

bool ClearEvent(void* event) {
  Share(event)->Clear();
  return true;
}

bool ReturnToken(void* semaphore) { return Share(semaphore)->AddToken(); }
Status Wait(void* waitable, uint32_t milliseconds) { return Share(waitable)->Wait(milliseconds); }
void CloseWaitable(void* waitable) { delete static_cast<Handle*>(waitable); }

}  // namespace Kelp::Native
