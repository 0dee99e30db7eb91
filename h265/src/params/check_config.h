// The check of the host's video configuration, field by field.
#pragma once

#include "h265/src/params/findings.h"
#include "zvx/video_config.h"

namespace H265Enc {

// Zeroes the fields of `config` that the encoder refuses and corrects those it can. `log2CtuSize` is the host's
// option, or 0; the level depends on it.
void CheckConfig(zvxVideoConfig& config, int log2CtuSize, Findings& findings);

// The rate fields with their multiplier applied, in KB and kbps.
struct Rates {
  uint64_t bufferSize = 0;
  uint64_t initialDelay = 0;
  uint64_t target = 0;
  uint64_t maximum = 0;

  bool operator==(const Rates&) const = default;
};

// Under constant QP only the buffer: the other three fields hold QPs, which no multiplier scales.
Rates ScaledRates(const zvxCodecConfig& codec);

// Whether `codec` holds each value that `asked` sets within a hundredth.
bool KeepsRates(const Rates& asked, const zvxCodecConfig& codec);

// Writes `rates` into the 16-bit rate fields with the smallest multiplier with which the largest fits, truncating the
// others to its steps but a value that is set to at least one step; a value moved by more than a hundredth is a
// correction. A buffer that is set still holds two frames of the target afterwards. Under constant QP only the buffer
// is written.
void WriteRates(const Rates& rates, zvxCodecConfig& codec, Findings& findings);

// Refuses more slices than there are CTUs of that size.
void CheckSliceCount(zvxCodecConfig& codec, int log2CtuSize, Findings& findings);

}  // namespace H265Enc
