// What all CTU coders of one picture share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "h265/src/picture/frame.h"

namespace H265Enc {

struct GpuMeResults;

// The running means of the CU costs seen in one CTU, by CU depth.
struct CtuSplitStats {
  std::array<uint64_t, kCuDepthCount> meanCost{};
  std::array<uint32_t, kCuDepthCount> count{};
};

// A coder writes only its own CTU's part of the reconstruction and of the statistics. It reads those of the CTUs to the
// left, above-left, above and above-right within its slice, which must be finished.
struct PictureCoding {
  const H265Frame* source = nullptr;         // the input samples and the reference lists
  H265Frame* reconstruction = nullptr;       // receives the samples and the coding data
  std::span<const int8_t> ctuQp;             // by CTU address
  std::span<CtuSplitStats> splitStats;       // by CTU address
  const GpuMeResults* gpuResults = nullptr;  // with GPU pre-analysis only
};

}  // namespace H265Enc
