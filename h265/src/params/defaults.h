// The completion of checked settings: what the host left unset comes from the target usage and the defaults.
#pragma once

#include "h265/src/params/request.h"

namespace H265Enc {

// Completes a request that has passed `CheckRequest`, all but its level; it has options afterwards.
// ZVX_E_INVALID_CONFIG when a field without a default is unset: the size, the frame rate or the rate-control method.
zvxStatusCode CompleteRequest(SettingsRequest& request, int processorCount);

}  // namespace H265Enc
