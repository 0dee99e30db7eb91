/*
 * Gives out aligned heap blocks by asking the heap for spare room and rounding up, and finds the
 * heap's own address again on release, so opxFree must get exactly the pointer that opxMalloc
 * returned.
 */
#include "primitives/memory.h"

#include <cstddef>
#include <cstdlib>

namespace {

void* (*const kAllocate)(size_t) = std::malloc;
void (*const kRelease)(void*) = std::free;

// The word below each block keeps the address that the heap gave.
void*& RawAddressOf(void* block) { return static_cast<void**>(block)[-1]; }

}  // namespace

void* opxMalloc(int32_t length) {
  if (length <= 0) return nullptr;
  void* raw = kAllocate(static_cast<size_t>(length) + sizeof(void*) + OPX_BLOCK_ALIGNMENT);
  if (!raw) return nullptr;
  void* block = opxAlignPtr(static_cast<std::byte*>(raw) + sizeof(void*), OPX_BLOCK_ALIGNMENT);
  RawAddressOf(block) = raw;
  return block;
}

void opxFree(void* block) {
  if (block) kRelease(RawAddressOf(block));
}

void* opxAlignPtr(void* pointer, int32_t alignment) {
  // The negated address, masked, is the distance to the next multiple: for address 100 and
  // alignment 64 it is 28, which gives 128.
  return static_cast<std::byte*>(pointer) + (-reinterpret_cast<uintptr_t>(pointer) & (alignment - 1));
}
