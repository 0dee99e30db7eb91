// What a host may ask before Init: whether settings are acceptable, and which surfaces they need. Neither function
// knows the core: the codec object turns ZVX_OK into ZVX_W_SOFTWARE_FALLBACK for a hardware core. Its Query also
// refuses what Init would refuse of settings whose fields pass one by one.
#pragma once

#include "h265/src/params/request.h"

namespace H265Enc {

// Copies the settings of `in` to `out`, which may be the same record, with refused fields zeroed (ZVX_E_UNSUPPORTED)
// and others corrected (ZVX_W_CONFIG_CORRECTED). Without `in`, marks the fields that a host may set with 1.
zvxStatusCode QueryConfig(const zvxVideoConfig* in, zvxVideoConfig* out);

// The same check, in place, of a request whose codec is HEVC and that asks for no protection.
zvxStatusCode CheckRequest(SettingsRequest& request);

// The format, memory type and number of the input surfaces.
zvxStatusCode QuerySurfaces(const zvxVideoConfig* config, zvxFrameRequest* request);

}  // namespace H265Enc
