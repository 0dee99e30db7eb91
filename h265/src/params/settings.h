// The settings in force, and how Init and Reset arrive at them. The codec object adds its state and its resources:
//
//   Init:   ReadRequest, SettleSettings, then the frames and the encoder (which calls DeriveParams).
//   Reset:  ReadResetRequest, which leaves the running encoder alone when it fails; then Close, and Init from
//           SettleSettings on, whose correction or error it answers, and else that of ReadResetRequest.
#pragma once

#include <optional>
#include <string>

#include "h265/src/params/request.h"

namespace H265Enc {

struct EncoderSettings {
  zvxVideoConfig config{};  // checked and completed, with the host's I/O pattern and no extended buffers
  zvxExtHevcEncOptions options{};
  std::optional<zvxExtOpaqueSurfaces> opaqueInput;  // present when the I/O pattern asks for it
  std::u16string dumpFileName;                      // empty for no dump
};

// What the settings depend on besides the request.
struct HostEnvironment {
  bool externalAllocator = false;
  int processorCount = 1;
};

// Checks and completes the request and chooses its level. Answers ZVX_OK or ZVX_W_CONFIG_CORRECTED, or else an error
// and leaves `settings` as they were.
zvxStatusCode SettleSettings(const SettingsRequest& request, const HostEnvironment& environment,
                             EncoderSettings& settings);

// The request of a Reset: the host's, with most of what it leaves unset inherited from `current`. Answers the error
// with which SettleSettings would refuse it, or ZVX_E_INCOMPATIBLE_CONFIG when the settings it leads to need other
// resources than the host set aside at Init; else ZVX_W_CONFIG_CORRECTED when they move a rate, the buffer or the
// delay that the host gave or left in force by more than a hundredth, and ZVX_OK.
zvxStatusCode ReadResetRequest(const zvxVideoConfig& host, const EncoderSettings& current,
                               const HostEnvironment& environment, SettingsRequest& request);

// The answer to GetVideoParams. ZVX_E_UNSUPPORTED, with nothing written, when the host's options buffer is too small.
zvxStatusCode ReportSettings(const EncoderSettings& settings, zvxVideoConfig& out);

}  // namespace H265Enc
