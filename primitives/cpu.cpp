/*
 * Publishes the processor's class and feature mask in two atomics, and answers queries about
 * features and cache size. Only opxInit derives the class; the two getters read CurrentProcessor
 * directly and so do not depend on it.
 */
#include "primitives/cpu.h"

#include <cstring>

#include "primitives/cpu_features.h"
#include "primitives/processor.h"

namespace {

constexpr uint64_t kBaselineFeatures = OPX_CPU_MMX | OPX_CPU_SSE;

}  // namespace

// Constant initialisation gives both variables their values before any code runs, so no later
// initialiser can overwrite what opxInit stores while the library loads.
constinit std::atomic<opxCpuClass> opxCpuIndex = OPX_CLASS_GENERIC;
constinit std::atomic<uint64_t> opxEnabledFeatureMask = kBaselineFeatures;

opxStatus opxInit() {
  const opx::Processor& processor = opx::CurrentProcessor();
  const uint64_t features = processor.opxCpuFeatureMask.value_or(kBaselineFeatures);
  const opxCpuClass cpuClass = opx::ClassOf(features);
  // The two stores are relaxed and separate, so another thread may briefly see the new class with
  // the old mask.
  opxCpuIndex.store(cpuClass, std::memory_order_relaxed);
  opxSetCpuFeatures(features & opx::FeaturesOfClass(cpuClass));
  return processor.isMakerCpu ? OPX_OK : OPX_W_OTHER_VENDOR;
}

opxStatus opxSetCpuFeatures(uint64_t mask) {
  opxEnabledFeatureMask.store(mask, std::memory_order_relaxed);
  return OPX_OK;
}

opxStatus opxGetCpuFeatures(uint64_t* mask, uint32_t* regs) {
  const opx::Processor& processor = opx::CurrentProcessor();
  if (!processor.opxCpuFeatureMask) return OPX_E_CPU_UNSUPPORTED;
  if (!mask) return OPX_E_NULL_POINTER;
  if (regs) {
    // The eight characters fill the mask exactly, without a terminator. They must be compared
    // here, before the mask is overwritten below.
    const bool leafRequested = std::memcmp(mask, "rawcpuid", sizeof(*mask)) == 0;
    const opx::CpuidRegisters leaf =
        leafRequested ? processor.cpuid.Cpuid(regs[0], regs[2]) : processor.cpuid.Cpuid(opx::kLeafFeatures, 0);
    std::memcpy(regs, &leaf, sizeof(leaf));
  }
  *mask = *processor.opxCpuFeatureMask;
  return OPX_OK;
}

opxStatus opxGetMaxCacheSize(int32_t* size) {
  if (!size) return OPX_E_NULL_POINTER;
  const opx::CacheSize& cache = opx::CurrentProcessor().largestCache;
  *size = cache.bytes;
  return cache.status;
}
