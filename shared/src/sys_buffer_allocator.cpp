#include "shared/src/sys_buffer_allocator.h"

#include <limits>
#include <new>

#include "shared/src/memory_ids.h"

namespace {

constexpr uint32_t kBufferTag = zvxFourCC("BUFF");

struct alignas(32) BufferHeader {
  SysBufferList* list;
  uint32_t tag;
  uint32_t size;
  uint16_t type;
};
static_assert(sizeof(BufferHeader) == 32);

constexpr uint32_t kLargestBuffer = std::numeric_limits<int32_t>::max() - sizeof(BufferHeader);

AlignedBuffer<uint8_t>* FindBlock(void* context, zvxMemoryId id) {
  auto* list = static_cast<SysBufferList*>(context);
  if (!list || !id || ToNumber(id) > list->size()) return nullptr;
  AlignedBuffer<uint8_t>& block = (*list)[ToNumber(id) - 1];
  return block.empty() ? nullptr : &block;
}

AlignedBuffer<uint8_t>* FindTaggedBlock(void* context, zvxMemoryId id) {
  AlignedBuffer<uint8_t>* block = FindBlock(context, id);
  return block && reinterpret_cast<BufferHeader*>(block->data())->tag == kBufferTag ? block : nullptr;
}

}  // namespace

zvxStatusCode SysBufferAlloc(void* context, uint32_t size, uint16_t type, zvxMemoryId* id) try {
  auto* list = static_cast<SysBufferList*>(context);
  if (!list) return ZVX_E_BAD_HANDLE;
  if (!id) return ZVX_E_NULL_POINTER;
  if (size > kLargestBuffer) return ZVX_E_OUT_OF_MEMORY;

  AlignedBuffer<uint8_t>& block = list->emplace_back(sizeof(BufferHeader) + size);
  new (block.data()) BufferHeader{list, kBufferTag, size, type};
  *id = ToMemoryId(list->size());
  return ZVX_OK;
} catch (const std::bad_alloc&) {
  return ZVX_E_OUT_OF_MEMORY;
}

zvxStatusCode SysBufferLock(void* context, zvxMemoryId id, uint8_t** bytes) {
  AlignedBuffer<uint8_t>* block = FindBlock(context, id);
  if (!block) return ZVX_E_BAD_HANDLE;
  if (bytes) *bytes = block->data() + sizeof(BufferHeader);
  return ZVX_OK;
}

zvxStatusCode SysBufferUnlock(void* context, zvxMemoryId id) {
  return FindTaggedBlock(context, id) ? ZVX_OK : ZVX_E_BAD_HANDLE;
}

zvxStatusCode SysBufferFree(void* context, zvxMemoryId id) {
  AlignedBuffer<uint8_t>* block = FindTaggedBlock(context, id);
  if (!block) return ZVX_E_BAD_HANDLE;
  *block = {};
  return ZVX_OK;
}

zvxBufferAllocatorCallbacks SysBufferCallbacks(SysBufferList* list) {
  return {{}, list, SysBufferAlloc, SysBufferLock, SysBufferUnlock, SysBufferFree};
}
