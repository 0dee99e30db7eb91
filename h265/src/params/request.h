// The host's configuration together with its extended buffers, as one value that points into no record of the host.
#pragma once

#include <optional>

#include "zvx/hevc_options.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

namespace H265Enc {

struct SettingsRequest {
  zvxVideoConfig config{};  // its list of extended buffers is empty
  std::optional<zvxExtHevcEncOptions> options;
  std::optional<zvxExtOpaqueSurfaces> opaqueSurfaces;
  std::optional<zvxExtDumpFileNames> dumpNames;
};

// A size of 0 is a header that the host did not fill in, and says nothing about the buffer.
constexpr bool IsUndersized(const zvxExtBufferHeader& header, size_t recordSize) {
  return header.size != 0 && header.size < recordSize;
}

// ZVX_E_NULL_POINTER for a null entry, ZVX_E_INCONSISTENT for a repeated one, and ZVX_E_UNSUPPORTED for one that the
// encoder does not know or that is undersized.
zvxStatusCode CheckExtBuffers(const zvxExtBufferList& list);

// Whether the options and the dump names, where present, declare exactly the sizes of their records.
bool HasExactBufferSizes(const zvxExtBufferList& list);

// The first step of Init. ZVX_E_INVALID_CONFIG when the extended buffers fail either check above.
zvxStatusCode ReadRequest(const zvxVideoConfig& host, SettingsRequest& request);

}  // namespace H265Enc
