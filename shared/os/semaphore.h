// A counting semaphore with a fixed stock of tokens.
#pragma once

#include <cstdint>

#include "shared/os/status.h"

namespace Kelp {

// Empty until Init. Destruction and a second Init release one token of the old semaphore first, which lets a waiter go.
class Semaphore {
 public:
  static constexpr uint32_t kTokens = 1024;

  Semaphore() = default;
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  virtual ~Semaphore();

  // Makes all kTokens tokens available.
  Status Init();
  // Takes a token, waiting without a time limit.
  Status Wait();
  // Gives a token back; fails when none is out.
  Status Release();

 private:
  void ReleaseAndClose();

  void* handle_ = nullptr;
};

}  // namespace Kelp
