// The linker sends the calls of the C heap here, so that a program which replaces operator new gets to see the blocks
// of `opxMalloc` and `AlignedBuffer` too.
#include <cstring>
#include <new>

extern "C" void* __wrap_malloc(std::size_t size) { return operator new(size, std::nothrow); }

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
  void* const block = __wrap_malloc(count * size);
  return block ? std::memset(block, 0, count * size) : nullptr;
}

extern "C" void __wrap_free(void* block) { operator delete(block); }
