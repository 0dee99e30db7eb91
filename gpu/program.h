// The embedded GPU program. The runtime that comes with the encoder has the kernels' code built in, so the blob is only
// the tag and the names of the kernels, each followed by a zero byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace H265Enc {

inline constexpr std::string_view kGpuProgramTag = "KRPG";

inline constexpr char kGpuProgram[] =
    "KRPG\0"
    "DownSampleMB\0"
    "AnalyzeGradient2\0"
    "RawMeMB_P_Intra\0"
    "RawMeMB_P\0"
    "MeP32\0"
    "RefineMeP32x32\0"
    "RefineMeP32x16\0"
    "RefineMeP16x32";

// The sizes of the control blocks of `RawMeMB_P_Intra`, and of `RawMeMB_P` and `MeP32`.
inline constexpr size_t kIntraControlSize = 160;
inline constexpr size_t kMe2xControlSize = 64;

}  // namespace H265Enc
