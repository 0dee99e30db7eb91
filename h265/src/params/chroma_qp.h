// The chroma QP that goes with a luma QP in 4:2:0 pictures without chroma offsets (H.265 Table 8-10).
#pragma once

namespace H265Enc {

constexpr int ChromaQp(int lumaQp) {
  constexpr int kFirstMapped = 30;
  constexpr int kLastMapped = 43;
  constexpr int kMapped[] = {29, 30, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37};
  if (lumaQp < kFirstMapped) return lumaQp;
  return lumaQp > kLastMapped ? lumaQp - 6 : kMapped[lumaQp - kFirstMapped];
}

}  // namespace H265Enc
