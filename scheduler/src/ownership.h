// Ownership of the objects that are shared with the host, which end through virtual operations instead of `delete`.
#pragma once

#include <cstdint>
#include <memory>

// The flag of a Destroy operation that frees the object's memory as well.
inline constexpr uint32_t kDestroyAndFree = 1;

// The body of a Destroy operation, for the class that the object was made as.
template <typename Object>
void DestroyObject(Object* object, uint32_t flags) {
  if (flags & kDestroyAndFree) {
    delete object;
  } else {
    object->~Object();
  }
}

struct ReferenceReleaser {
  template <typename Object>
  void operator()(Object* object) const {
    object->Release();
  }
};

// Holds one reference on a counted object.
template <typename Object>
using Reference = std::unique_ptr<Object, ReferenceReleaser>;

template <typename Object>
Reference<Object> AddReference(Object* object) {
  object->AddRef();
  return Reference<Object>(object);
}
