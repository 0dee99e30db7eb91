// An owned array in a block of `opxMalloc`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "primitives/memory.h"

// `size()` value-initialised (for plain types: zeroed) elements that start on a cache line. Movable, not copyable.
template <typename T>
class AlignedBuffer {
  static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= OPX_BLOCK_ALIGNMENT);

 public:
  AlignedBuffer() = default;

  // Throws std::bad_alloc.
  explicit AlignedBuffer(size_t size) : data_(Allocate(size)), size_(size) {
    std::uninitialized_value_construct_n(data(), size);
  }

  AlignedBuffer(AlignedBuffer&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

  AlignedBuffer& operator=(AlignedBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size_; }
  const T* end() const { return data() + size_; }
  T& operator[](size_t index) { return data()[index]; }
  const T& operator[](size_t index) const { return data()[index]; }

 private:
  struct Release {
    void operator()(T* block) const { opxFree(block); }
  };

  static T* Allocate(size_t size) {
    if (size == 0) return nullptr;
    if (size > std::numeric_limits<int32_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* block = opxMalloc(static_cast<int32_t>(size * sizeof(T)));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  std::unique_ptr<T, Release> data_;
  size_t size_ = 0;
};
