// The quantised levels of a finished CTU, on their way from the final pass to the syntax writer.
#pragma once

#include <cstdint>

#include "h265/src/ctu/geometry.h"

namespace H265Enc {

// Each TU's levels lie together, and the TUs in z-order. Those of a TU without a coded-block flag are undefined.
class CtuLevels {
 public:
  // `node` is the luma area of the TU.
  int16_t* Of(int component, const QuadBlock& node) {
    const int lumaOffset = PartIndex(node.x >> 2, node.y >> 2) * 16;
    return component == kLuma ? luma_ + lumaOffset : chroma_[component - kCb] + lumaOffset / 4;
  }

 private:
  alignas(64) int16_t luma_[kMaxCtuSize * kMaxCtuSize];
  alignas(64) int16_t chroma_[2][kMaxCtuSize * kMaxCtuSize / 4];
};

}  // namespace H265Enc
