#include "primitives/cpu_queries.h"

#include <x86intrin.h>

#include "primitives/cpu_features.h"
#include "primitives/processor.h"

using opx::Bits;

namespace {

constexpr uint32_t kTimeStampCounterBit = 1 << 4;
constexpr uint32_t kLogicalCountValidBit = 1 << 28;
constexpr uint32_t kLongModeBit = 1 << 29;

opx::CpuidRegisters Leaf(uint32_t leaf) { return opx::LeafOrZeros(opx::CurrentProcessor().cpuid, leaf); }

bool Has(opxCpuFeature feature) { return opx::CurrentProcessor().opxCpuFeatureMask.value_or(0) & feature; }

}  // namespace

bool opxHasTimeStampCounter() { return Leaf(opx::kLeafFeatures).edx & kTimeStampCounterBit; }
bool opxHasMmx() { return Has(OPX_CPU_MMX); }
bool opxHasSse() { return Has(OPX_CPU_SSE); }
bool opxHasSse2() { return Has(OPX_CPU_SSE2); }
bool opxHasSse3() { return Has(OPX_CPU_SSE3); }
bool opxHasSsse3() { return Has(OPX_CPU_SSSE3); }
bool opxHasSse41() { return Has(OPX_CPU_SSE41); }
bool opxHasSse42() { return Has(OPX_CPU_SSE42); }
bool opxHasMovbe() { return Has(OPX_CPU_MOVBE); }
bool opxHasAvxState() { return Has(OPX_CPU_AVX_STATE); }

bool opxHasSeveralLogicalProcessors() {
  const opx::CpuidRegisters features = Leaf(opx::kLeafFeatures);
  return (features.edx & kLogicalCountValidBit) && Bits(features.ebx, 16, 23) > 1;
}

bool opxHas64BitSupport() { return Leaf(opx::kLeafExtendedFeatures).edx & kLongModeBit; }

uint32_t opxCoresPerPackage() { return Bits(Leaf(opx::kLeafCacheParameters).eax, 26, 31) + 1; }

uint32_t opxGetCpuInfo(opxCpuInfo& info) {
  const opx::CpuidRegisters features = Leaf(opx::kLeafFeatures);
  const opx::CpuidRegisters descriptors = Leaf(opx::kLeafCacheDescriptors);
  info = {.family = Bits(features.eax, 8, 11),
          .stepping = Bits(features.eax, 0, 3),
          .model = Bits(features.eax, 4, 7),
          .type = Bits(features.eax, 12, 13),
          .featuresEdx = features.edx,
          .cacheDescriptorsEax = descriptors.eax,
          .cacheDescriptorsEdx = descriptors.edx,
          .mmx = opxHasMmx(),
          .sse = opxHasSse(),
          .sse2 = opxHasSse2(),
          .severalLogicalProcessors = opxHasSeveralLogicalProcessors(),
          .sse3 = opxHasSse3(),
          .supports64Bit = opxHas64BitSupport(),
          .ssse3 = opxHasSsse3(),
          .coresPerPackage = opxCoresPerPackage(),
          .sse41 = opxHasSse41(),
          .sse42 = opxHasSse42(),
          .extendedFamily = Bits(features.eax, 20, 27),
          .extendedModel = Bits(features.eax, 16, 19),
          .movbe = opxHasMovbe(),
          .avx = Has(OPX_CPU_AVX),
          .osXsave = opx::HasOsXsave(opx::CurrentProcessor().cpuid)};
  return descriptors.eax;
}

uint64_t opxReadTimeStampCounter() { return __rdtsc(); }
