// From CPUID to the feature mask, and from the mask to the processor class.
#pragma once

#include <cstdint>
#include <optional>

#include "primitives/cpu.h"
#include "primitives/cpuid.h"

namespace opx {

// The `opxCpuFeature` bits, or nothing for a processor without CPUID.
std::optional<uint64_t> opxProbeCpuFeatures(const CpuidSource& cpu);

// Whether leaf 1 shows OSXSAVE: the operating system manages register state with XSAVE.
bool HasOsXsave(const CpuidSource& cpu);

opxCpuClass ClassOf(uint64_t features);

// The features that the forms of a class may use.
uint64_t FeaturesOfClass(opxCpuClass cpuClass);

}  // namespace opx
