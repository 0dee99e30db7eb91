// The linker sends the calls of malloc and free here, so that a program which replaces operator new gets to see the
// blocks of `opxMalloc` too.
#include <new>

extern "C" void* __wrap_malloc(std::size_t size) { return operator new(size, std::nothrow); }
extern "C" void __wrap_free(void* block) { operator delete(block); }
