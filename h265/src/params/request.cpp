#include "h265/src/params/request.h"

#include <algorithm>
#include <iterator>

#include "shared/src/config_checks.h"

namespace H265Enc {
namespace {

constexpr zvxExtBufferHeader kKnownBuffers[] = {{kExtHevcEncOptions, sizeof(zvxExtHevcEncOptions)},
                                                {kExtOpaqueSurfaces, sizeof(zvxExtOpaqueSurfaces)},
                                                {kExtDumpFileNames, sizeof(zvxExtDumpFileNames)}};

template <typename Buffer>
bool AbsentOrExactSize(const zvxExtBufferList& list, uint32_t id) {
  const auto* header = FindExtBuffer<zvxExtBufferHeader>(list, id);
  return !header || header->size == sizeof(Buffer);
}

template <typename Buffer>
std::optional<Buffer> CopyOf(const zvxExtBufferList& list, uint32_t id) {
  if (const auto* buffer = FindExtBuffer<Buffer>(list, id)) return *buffer;
  return std::nullopt;
}

}  // namespace

zvxStatusCode CheckExtBuffers(const zvxExtBufferList& list) {
  if (!list.buffers) return ZVX_OK;
  for (uint32_t i = 0; i < list.count; ++i) {
    const zvxExtBufferHeader* header = list.buffers[i];
    if (!header) return ZVX_E_NULL_POINTER;
    const auto* known = std::ranges::find(kKnownBuffers, header->id, &zvxExtBufferHeader::id);
    if (known == std::end(kKnownBuffers)) return ZVX_E_UNSUPPORTED;
    if (FindExtBuffer(list.buffers, i, header->id)) return ZVX_E_INCONSISTENT;
    if (IsUndersized(*header, known->size)) return ZVX_E_UNSUPPORTED;
  }
  return ZVX_OK;
}

bool HasExactBufferSizes(const zvxExtBufferList& list) {
  return AbsentOrExactSize<zvxExtHevcEncOptions>(list, kExtHevcEncOptions) &&
         AbsentOrExactSize<zvxExtDumpFileNames>(list, kExtDumpFileNames);
}

zvxStatusCode ReadRequest(const zvxVideoConfig& host, SettingsRequest& request) {
  if (CheckExtBuffers(host.ext) != ZVX_OK || !HasExactBufferSizes(host.ext)) return ZVX_E_INVALID_CONFIG;
  request.config = host;
  request.config.ext = {};
  request.options = CopyOf<zvxExtHevcEncOptions>(host.ext, kExtHevcEncOptions);
  request.opaqueSurfaces = CopyOf<zvxExtOpaqueSurfaces>(host.ext, kExtOpaqueSurfaces);
  request.dumpNames = CopyOf<zvxExtDumpFileNames>(host.ext, kExtDumpFileNames);
  return ZVX_OK;
}

}  // namespace H265Enc
