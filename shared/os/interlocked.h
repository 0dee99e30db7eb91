// Read-modify-write operations on plain 32-bit words. Each is one locked instruction and a full barrier.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// Returns the new value.
inline int32_t kelp_interlocked_inc32(int32_t* word) { return ++std::atomic_ref(*word); }

// Returns the new value.
inline int32_t kelp_interlocked_dec32(int32_t* word) { return --std::atomic_ref(*word); }

// Stores `exchange` if the word equals `comparand`. Returns the word's old value either way.
template <typename Word>
Word kelp_interlocked_cas32(Word* word, std::type_identity_t<Word> exchange, std::type_identity_t<Word> comparand) {
  static_assert(std::is_integral_v<Word> && sizeof(Word) == sizeof(int32_t));
  std::atomic_ref(*word).compare_exchange_strong(comparand, exchange);
  return comparand;
}
