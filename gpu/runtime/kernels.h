// The kernels of the GPU program. Each does the work of all its threads in one call.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gpu/result_formats.h"
#include "gpu/runtime/object_table.h"

namespace H265Enc::StandIn {

struct Argument {
  size_t size = 0;  // 0 while it is unbound
  uint64_t value = 0;
};

using Arguments = std::array<Argument, 14>;

struct Launch {
  const ObjectTable& objects;
  const Arguments& arguments;
  GpuExtent threads;
};

// Throws InvalidCall for an argument that is unbound, of the wrong kind or too small.
using KernelCode = void(const Launch& launch);

// Null for an unknown name.
KernelCode* FindKernelCode(std::string_view name);

}  // namespace H265Enc::StandIn
