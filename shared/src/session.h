// The session record: it owns the codec object, and knows the core and the scheduler that serve it. A host's session
// is read with this same layout when a plug-in attaches to it. The record has no lock of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "scheduler/src/ownership.h"
#include "scheduler/src/scheduler.h"
#include "shared/src/operator_core.h"
#include "shared/src/video_core.h"
#include "shared/src/video_encode.h"
#include "zvx/core_callbacks.h"

// Holds the session's own core, or one borrowed from the host.
class zvx_core_ptr {
 public:
  enum Ownership : uint8_t { kBorrowed, kOwned };

  zvx_core_ptr() = default;
  zvx_core_ptr(const zvx_core_ptr&) = delete;
  zvx_core_ptr& operator=(const zvx_core_ptr&) = delete;
  virtual ~zvx_core_ptr() { Reset(nullptr, kBorrowed); }

  void Reset(VideoCORE* core, Ownership ownership) {
    if (core_ && IsOwned()) core_->Destroy(kDestroyAndFree);
    core_ = core;
    ownership_ = ownership;
  }

  VideoCORE* Get() const { return core_; }
  bool IsOwned() const { return ownership_ == kOwned; }

 private:
  Ownership ownership_ = kBorrowed;
  VideoCORE* core_ = nullptr;
};
ZVX_ASSERT_SIZE(zvx_core_ptr, 12);

struct _zvxSession {
  _zvxSession() = default;
  ~_zvxSession() { Cleanup(); }

  // Gives the session a core, a scheduler with one thread per processor, and a core list of its own.
  zvxStatusCode Init(uint32_t interfaceWord, const zvxApiVersion* requestedVersion);
  void Cleanup();

  // When the session's own scheduler goes, its threads are stopped and joined.
  void ReleaseScheduler();
  // Gives a session that has no scheduler of its own a new one, without threads.
  zvxStatusCode RecreateScheduler();
  bool SchedulerHasExtraRefs() const;

  // Whether the session runs on a host's core and scheduler, which are both borrowed.
  bool IsAttached() const { return !ownScheduler && !core.IsOwned(); }

  void ReplaceEncoder(std::unique_ptr<VideoENCODE> replacement) { encoder = std::move(replacement); }
  void WaitForEncoderTasks();

  zvx_core_ptr core;
  // A host's session has thirteen components. This library has the encoder alone.
  void* componentBeforeEncoder = nullptr;
  std::unique_ptr<VideoENCODE> encoder;
  void* componentsAfterEncoder[11] = {};
  zvxCoreCallbackTable callbacks{};  // reaches the session's core: its own, or once attached the host's
  uint32_t reserved0 = 0;
  uint32_t deviceIndex = 0;
  uint32_t implementationInterface = 0;
  ZVXIScheduler* scheduler = nullptr;  // the one that takes the tasks; holds a reference unless attached
  uint32_t priority = kTaskPriorityNormal;
  zvxApiVersion version{};
  Reference<OperatorCORE> joinedCores;
  uint8_t reserved1[4] = {};
  Reference<ZVXIScheduler> ownScheduler;  // null while the session runs on another's
};

// The virtual destructor of the core holder makes offsetof conditionally supported; GCC and Clang do support it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
ZVX_ASSERT_SIZE(_zvxSession, 244);
ZVX_ASSERT_OFFSET(_zvxSession, encoder, 16);
ZVX_ASSERT_OFFSET(_zvxSession, callbacks, 64);
ZVX_ASSERT_OFFSET(_zvxSession, scheduler, 220);
ZVX_ASSERT_OFFSET(_zvxSession, joinedCores, 232);
ZVX_ASSERT_OFFSET(_zvxSession, ownScheduler, 240);
#pragma GCC diagnostic pop
