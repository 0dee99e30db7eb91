// The settings that the search kernels read from GPU buffers. Apart from the frame size they are constants, whose
// meaning only the kernels know.
#pragma once

#include <array>
#include <cstdint>

#include "gpu/program.h"
#include "gpu/result_formats.h"

namespace H265Enc {

using IntraControl = std::array<uint8_t, kIntraControlSize>;
using Me2xControl = std::array<uint8_t, kMe2xControlSize>;

// `frame` is the size of the surfaces that the kernel works on.
IntraControl InitIntraControl(GpuExtent frame);
Me2xControl InitMe2xControl(GpuExtent frame);

}  // namespace H265Enc
