// The root of the reference-counted interfaces that the library shares with its host.
#pragma once

#include <cstdint>

struct zvxInterfaceId {
  uint8_t bytes[16];

  friend bool operator==(const zvxInterfaceId&, const zvxInterfaceId&) = default;
};

// The order of the virtual operations is a contract with the host.
class ZVXIUnknown {
 public:
  // Stands in the slot of the host's destructor: ends the object, and frees its memory when bit 0 is set.
  virtual void Destroy(uint32_t flags) = 0;
  // The interface of that identifier, with a reference added; null when the object has none.
  virtual void* QueryInterface(const zvxInterfaceId* id) = 0;
  virtual void AddRef() = 0;
  // The object deletes itself when its last reference goes.
  virtual void Release() = 0;
  virtual uint32_t GetRefCount() const = 0;

 protected:
  ~ZVXIUnknown() = default;
};
