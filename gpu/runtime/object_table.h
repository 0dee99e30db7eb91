// The objects of one device. Whatever a caller passes in is looked up here, so a wrong or stale handle is a failed
// call.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>

#include "gpu/kr_runtime.h"

namespace H265Enc::StandIn {

// Fails the call under way.
class InvalidCall : public std::exception {};

inline void Require(bool condition) {
  if (!condition) throw InvalidCall();
}

// An object's handle is the address of its interface, which also serves as its surface index.
inline KrSurfaceIndex HandleOf(const KrObject* object) { return KrSurfaceIndex{reinterpret_cast<uintptr_t>(object)}; }

class Object {
 public:
  virtual ~Object() = default;
};

class ObjectTable {
 public:
  // Sees the name of each operation as it is called, and may make it fail, as a real device can at any time.
  using CallFilter = bool(const char* operation);

  explicit ObjectTable(CallFilter* admits) : admits_(admits) {}

  // Runs the body of an operation. No exception may leave the library.
  template <typename Body>
  KrStatus Answer(Body body, const char* operation = __builtin_FUNCTION()) const noexcept try {
    Require(!admits_ || admits_(operation));
    body();
    return kKrOk;
  } catch (const std::exception&) {
    return kKrFailed;
  }

  template <typename T, typename... Arguments>
  T* Create(Arguments&&... arguments) {
    auto object = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    T* const created = object.get();
    objects_.emplace(HandleOf(created), std::move(object));
    return created;
  }

  template <typename T>
  T& Find(KrSurfaceIndex handle) const {
    const auto found = objects_.find(handle);
    T* const object = found == objects_.end() ? nullptr : dynamic_cast<T*>(found->second.get());
    Require(object);
    return *object;
  }

  template <typename T>
  T& Find(const KrObject* object) const {
    return Find<T>(HandleOf(object));
  }

  // Takes a pointer or an index, and clears it.
  template <typename T, typename Handle>
  void Destroy(Handle& handle) {
    objects_.erase(HandleOf(&Find<T>(handle)));
    handle = {};
  }

  size_t Count() const { return objects_.size(); }

 private:
  CallFilter* const admits_;
  std::unordered_map<KrSurfaceIndex, std::unique_ptr<Object>> objects_;
};

// An object whose interface has operations.
template <typename Interface>
class Callable : public Interface, public Object {
 public:
  explicit Callable(ObjectTable& objects) : objects_(objects) {}

 protected:
  ObjectTable& objects_;
};

}  // namespace H265Enc::StandIn
