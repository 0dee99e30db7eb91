// The reference-counted object behind a session handle. The handle points to its second base, the session record.
#pragma once

#include <atomic>
#include <cstdint>

#include "scheduler/src/ownership.h"
#include "scheduler/src/unknown.h"
#include "shared/src/session.h"

inline constexpr zvxInterfaceId kSessionInterfaceId = {
    {0xa6, 0x40, 0xf3, 0x19, 0x7d, 0x2b, 0x4e, 0xc8, 0x93, 0x5a, 0x0e, 0xd1, 0x66, 0xbf, 0x84, 0x27}};

class ZVXISession_1_10 : public ZVXIUnknown {
 public:
  virtual void SetDeviceIndex(uint32_t index) = 0;
  // Where a host may store an object that is to be released with the session.
  virtual ZVXIUnknown** GetOwnedObjectSlot() = 0;

 protected:
  ~ZVXISession_1_10() = default;
};

class _zvxSession_1_10 final : public ZVXISession_1_10, public _zvxSession {
 public:
  ~_zvxSession_1_10() {
    if (ownedObject_) ownedObject_->Release();
  }

  void Destroy(uint32_t flags) override { DestroyObject(this, flags); }

  void* QueryInterface(const zvxInterfaceId* id) override {
    if (!id || *id != kSessionInterfaceId) return nullptr;
    AddRef();
    return static_cast<ZVXISession_1_10*>(this);
  }

  void AddRef() override { ++refCount_; }
  void Release() override {
    if (--refCount_ == 0) delete this;
  }
  uint32_t GetRefCount() const override { return refCount_; }

  void SetDeviceIndex(uint32_t index) override { deviceIndex = index; }
  ZVXIUnknown** GetOwnedObjectSlot() override { return &ownedObject_; }

 private:
  ZVXIUnknown* ownedObject_ = nullptr;
  std::atomic<uint32_t> refCount_ = 1;
};
