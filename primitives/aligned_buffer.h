// An owned array in a `ZeroedBlock`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "primitives/memory.h"
#include "primitives/zeroed_block.h"

// `size()` elements that start on a cache line. All their bytes are 0, whatever member initialisers `T` has. Movable,
// not copyable.
template <typename T>
class AlignedBuffer {
  // No element constructor or destructor runs here; the zeroed bytes simply serve as elements,
  // which is why T must be trivially copyable and need no stricter alignment than the block has.
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= OPX_BLOCK_ALIGNMENT);

 public:
  AlignedBuffer() = default;

  // Throws std::bad_alloc.
  explicit AlignedBuffer(size_t size) : block_(Allocate(size)), size_(size) {}

  // The source's size drops to 0 along with the loss of its block, so it reads as empty and its
  // begin and end coincide.
  AlignedBuffer(AlignedBuffer&& other) noexcept
      : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)) {}

  AlignedBuffer& operator=(AlignedBuffer&& other) noexcept {
    block_ = std::move(other.block_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T* data() { return static_cast<T*>(block_.Start()); }
  const T* data() const { return static_cast<T*>(block_.Start()); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size_; }
  const T* end() const { return data() + size_; }
  // The index is not checked; it must be below size().
  T& operator[](size_t index) { return data()[index]; }
  const T& operator[](size_t index) const { return data()[index]; }

 private:
  static ZeroedBlock Allocate(size_t size) {
    // Limits the byte count to what an int32_t holds: with 4-byte elements, at most 2147483647 / 4
    // = 536870911 of them. Dividing the limit avoids a multiplication that could itself overflow.
    if (size > std::numeric_limits<int32_t>::max() / sizeof(T)) throw std::bad_alloc();
    return size == 0 ? ZeroedBlock() : ZeroedBlock(size * sizeof(T));
  }

  ZeroedBlock block_;
  size_t size_ = 0;
};
