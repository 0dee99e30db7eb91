// The kernel sets as tests and benchmarks go through them.
#pragma once

#include <string>
#include <vector>

#include "h265/kernels/kernel_table.h"
#include "primitives/cpu.h"

namespace H265Enc {

inline std::string NameOf(KernelSet set) {
  constexpr const char* kNames[] = {"generic", "ssse3", "sse4", "movbe", "avx2"};
  return kNames[static_cast<int>(set)];
}

// The set that this processor gets.
inline KernelSet HostKernelSet() {
  uint64_t features = 0;
  opxGetCpuFeatures(&features, nullptr);
  return ChooseKernelSet(features);
}

// In rising order, from the generic one. The MOVBE-class set needs no instruction beyond the SSE4-class one.
inline std::vector<KernelSet> RunnableKernelSets() {
  const KernelSet last = HostKernelSet() == KernelSet::kSse4 ? KernelSet::kMovbe : HostKernelSet();
  std::vector<KernelSet> sets;
  for (int set = 0; set <= static_cast<int>(last); ++set) sets.push_back(static_cast<KernelSet>(set));
  return sets;
}

}  // namespace H265Enc
