#include "shared/src/sys_frame_allocator.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "primitives/rounding.h"
#include "shared/src/memory_ids.h"

namespace {

constexpr uint32_t kFrameTag = zvxFourCC("FRME");
constexpr uint32_t kPlaneAlignment = 32;

// Copied in and out, because a host's buffer allocator promises no alignment.
struct FrameHeader {
  uint32_t tag;
  zvxFrameFormat format;
  uint8_t padding[24];
};
static_assert(sizeof(FrameHeader) == 96);

struct FormatRule {
  uint32_t fourCC;
  uint32_t bytesPerPixel;  // in the first plane
  uint32_t halfPlanes;     // the frame's size, in halves of the first plane
  uint16_t users;          // a request's type needs one of these bits; 0 when any request may ask
};

constexpr FormatRule kFormatRules[] = {
    {kFourCCP8, 1, 2, kMemoryForEncoder},
    {kFourCCNv12, 1, 3, 0},
    {kFourCCYv12, 1, 3, 0},
    {kFourCCYuy2, 2, 2, 0},
    {kFourCCP010, 2, 3, 0},
    {kFourCCRgb3, 3, 2, kMemoryForThirdUser | kMemoryForFourthUser},
    {kFourCCRgb4, 4, 2, 0},
    {kFourCCRg10, 4, 2, 0},
    {kFourCCImc3, 1, 4, kMemoryForSecondUser | kMemoryForThirdUser | kMemoryForFourthUser},
};

const FormatRule* FindRule(uint32_t fourCC) {
  const auto* rule = std::ranges::find(kFormatRules, fourCC, &FormatRule::fourCC);
  return rule == std::end(kFormatRules) ? nullptr : rule;
}

// P010 aligns its rows in bytes, the other formats in pixels.
uint32_t PitchOf(const FormatRule& rule, const zvxFrameFormat& format) {
  return rule.fourCC == kFourCCP010 ? AlignUp<uint32_t>(rule.bytesPerPixel * format.width, kPlaneAlignment)
                                    : rule.bytesPerPixel * AlignUp<uint32_t>(format.width, kPlaneAlignment);
}

uint64_t FirstPlaneBytes(const FormatRule& rule, const zvxFrameFormat& format) {
  return uint64_t{PitchOf(rule, format)} * AlignUp<uint32_t>(format.height, kPlaneAlignment);
}

void SetPlanes(zvxSurfaceData& data, uint8_t* y, uint8_t* uv, uint8_t* v, uint8_t* a = nullptr) {
  data.y = y;
  data.uv = uv;
  data.v = v;
  data.a = a;
}

zvxStatusCode MapFrame(uint8_t* buffer, zvxSurfaceData& data) {
  FrameHeader header;
  // The tag is read on its own: a buffer that is no frame may be shorter than a header.
  std::memcpy(&header.tag, buffer, sizeof header.tag);
  if (header.tag != kFrameTag) return ZVX_E_BAD_HANDLE;
  std::memcpy(&header, buffer, sizeof header);
  const FormatRule* rule = FindRule(header.format.fourCC);
  if (!rule) return ZVX_E_UNSUPPORTED;

  uint8_t* const first = buffer + sizeof header;
  const auto firstBytes = static_cast<size_t>(FirstPlaneBytes(*rule, header.format));
  uint8_t* const second = first + firstBytes;
  switch (rule->fourCC) {
    case kFourCCP8: SetPlanes(data, first, nullptr, nullptr); break;
    case kFourCCNv12: SetPlanes(data, first, second, second + 1); break;
    case kFourCCP010: SetPlanes(data, first, second, second + 2); break;  // V is the second 16-bit sample of a pair
    case kFourCCYv12: SetPlanes(data, first, second + firstBytes / 4, second); break;
    case kFourCCYuy2: SetPlanes(data, first, first + 1, first + 3); break;
    case kFourCCRgb3: SetPlanes(data, first + 2, first + 1, first); break;
    case kFourCCRgb4:
    case kFourCCRg10: SetPlanes(data, first + 2, first + 1, first, first + 3); break;
    default: return ZVX_E_UNSUPPORTED;
  }
  data.SetPitch(PitchOf(*rule, header.format));
  return ZVX_OK;
}

bool WriteHeader(const zvxBufferAllocatorCallbacks& buffers, zvxMemoryId id, const zvxFrameFormat& format) {
  uint8_t* bytes = nullptr;
  if (buffers.Lock(buffers.context, id, &bytes) != ZVX_OK) return false;
  const FrameHeader header{kFrameTag, format, {}};
  std::memcpy(bytes, &header, sizeof header);
  return buffers.Unlock(buffers.context, id) == ZVX_OK;
}

bool AddFrame(zvxBaseWideFrameAllocator& allocator, const zvxFrameRequest& request, uint32_t size) {
  const zvxBufferAllocatorCallbacks& buffers = allocator.buffers;
  zvxMemoryId id = nullptr;
  if (buffers.Alloc(buffers.context, size, request.type, &id) != ZVX_OK) return false;
  if (!WriteHeader(buffers, id, request.format)) {
    buffers.Free(buffers.context, id);
    return false;
  }
  allocator.frameIds.push_back(id);
  return true;
}

zvxBaseWideFrameAllocator& AllocatorOf(void* context) { return *static_cast<zvxBaseWideFrameAllocator*>(context); }

}  // namespace

zvxWideSWFrameAllocator::zvxWideSWFrameAllocator(uint16_t memoryType,
                                                 const zvxBufferAllocatorCallbacks& bufferAllocator)
    : zvxBaseWideFrameAllocator(memoryType, bufferAllocator) {
  zvxBaseWideFrameAllocator* const context = this;
  callbacks = {{}, context, SysFrameAlloc, SysFrameLock, SysFrameUnlock, SysFrameGetHandle, SysFrameFree};
}

zvxStatusCode SysFrameAlloc(void* context, zvxFrameRequest* request, zvxFrameResponse* response) {
  if (!context) return ZVX_E_BAD_HANDLE;
  const FormatRule* rule = FindRule(request->format.fourCC);
  if (!rule || (rule->users && !(request->type & rule->users))) return ZVX_E_UNSUPPORTED;
  const uint64_t size = sizeof(FrameHeader) + FirstPlaneBytes(*rule, request->format) * rule->halfPlanes / 2;
  if (size > std::numeric_limits<uint32_t>::max()) return ZVX_E_OUT_OF_MEMORY;

  std::vector<zvxMemoryId>& ids = AllocatorOf(context).frameIds;
  ids.reserve(request->suggestedCount);
  while (ids.size() < request->suggestedCount) {
    if (!AddFrame(AllocatorOf(context), *request, static_cast<uint32_t>(size))) break;
  }
  response->memoryIds = ids.data();
  response->frameCount = static_cast<uint16_t>(ids.size());
  if (response->frameCount >= request->minimumCount) return ZVX_OK;

  SysFrameFree(context, response);
  response->memoryIds = nullptr;
  response->frameCount = 0;
  return ZVX_E_OUT_OF_MEMORY;
}

zvxStatusCode SysFrameLock(void* context, zvxMemoryId id, zvxSurfaceData* data) {
  if (!context) return ZVX_E_BAD_HANDLE;
  const zvxBufferAllocatorCallbacks& buffers = AllocatorOf(context).buffers;
  uint8_t* bytes = nullptr;
  const zvxStatusCode locked = buffers.Lock(buffers.context, id, &bytes);
  if (locked < ZVX_OK) return locked;

  const zvxStatusCode mapped = MapFrame(bytes, *data);
  if (mapped == ZVX_OK) return locked;
  buffers.Unlock(buffers.context, id);
  return mapped;
}

zvxStatusCode SysFrameUnlock(void* context, zvxMemoryId id, zvxSurfaceData* data) {
  if (!context) return ZVX_E_BAD_HANDLE;
  const zvxBufferAllocatorCallbacks& buffers = AllocatorOf(context).buffers;
  const zvxStatusCode status = buffers.Unlock(buffers.context, id);
  if (status >= ZVX_OK && data) {
    SetPlanes(*data, nullptr, nullptr, nullptr);
    data->SetPitch(0);
  }
  return status;
}

zvxStatusCode SysFrameGetHandle(void* context, zvxMemoryId id, zvxHandle* handle) {
  if (!context) return ZVX_E_BAD_HANDLE;
  *handle = id;
  return ZVX_OK;
}

zvxStatusCode SysFrameFree(void* context, zvxFrameResponse* response) {
  if (!context) return ZVX_E_BAD_HANDLE;
  zvxBaseWideFrameAllocator& allocator = AllocatorOf(context);
  for (zvxMemoryId id : IdsOf(*response)) {
    if (id) allocator.buffers.Free(allocator.buffers.context, id);
  }
  allocator.frameIds.clear();
  return ZVX_OK;
}
