// What the mode decision hands to the final pass about the inter CUs.
#pragma once

#include <array>

#include "h265/src/ctu/samples.h"

namespace H265Enc {

// Both cover the planes that the decision codes: luma, and chroma with the option `chromaRd`.
struct DecidedInter {
  // By a CU's first unit: its samples in the picture are final. It is skipped, or it had no residual and the plain
  // quantiser, which knows no contexts, would find none again.
  std::array<bool, kMaxPartsInCtu> staysEmpty;
  // Of the other CUs, each at its place in the CTU.
  CuSamples prediction;
};

}  // namespace H265Enc
