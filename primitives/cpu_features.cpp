#include "primitives/cpu_features.h"

#include <cpuid.h>

namespace opx {
namespace {

constexpr uint32_t kFamily11 = 0xB;
constexpr uint32_t kFamily11Model1 = 0xB1;
constexpr uint32_t kFamily11ExtensionBit = 1 << 1;
constexpr uint32_t kSseAndAvxRegisters = 0x6;

constexpr bool HasAll(uint64_t word, uint64_t bits) { return (word & bits) == bits; }

}  // namespace

bool HasOsXsave(const CpuidSource& cpu) { return LeafOrZeros(cpu, kLeafFeatures).ecx & bit_OSXSAVE; }

std::optional<uint64_t> opxProbeCpuFeatures(const CpuidSource& cpu) {
  if (!cpu.HasCpuid()) return std::nullopt;
  const CpuidRegisters basic = LeafOrZeros(cpu, kLeafFeatures);
  const CpuidRegisters more = LeafOrZeros(cpu, kLeafMoreFeatures);
  const CpuidRegisters extended = LeafOrZeros(cpu, kLeafExtendedFeatures);
  const bool avx = HasAll(basic.ecx, bit_AVX);
  const bool family11 = Bits(basic.eax, 8, 11) == kFamily11;
  const struct {
    opxCpuFeature feature;
    bool present;
  } findings[] = {
      {OPX_CPU_MMX, HasAll(basic.edx, bit_MMX)},
      {OPX_CPU_SSE, HasAll(basic.edx, bit_SSE)},
      {OPX_CPU_SSE2, HasAll(basic.edx, bit_SSE2)},
      {OPX_CPU_SSE3, HasAll(basic.ecx, bit_SSE3)},
      {OPX_CPU_SSSE3, HasAll(basic.ecx, bit_SSSE3)},
      {OPX_CPU_MOVBE, HasAll(basic.ecx, bit_MOVBE)},
      {OPX_CPU_SSE41, HasAll(basic.ecx, bit_SSE4_1)},
      {OPX_CPU_SSE42, HasAll(basic.ecx, bit_SSE4_2)},
      {OPX_CPU_AVX, avx},
      {OPX_CPU_AVX_STATE, avx && HasOsXsave(cpu) && HasAll(cpu.SavedRegisterSets(), kSseAndAvxRegisters)},
      {OPX_CPU_AES, HasAll(basic.ecx, bit_AES)},
      {OPX_CPU_PCLMULQDQ, HasAll(basic.ecx, bit_PCLMUL)},
      {OPX_CPU_FAMILY11_EXTENSION, family11 && HasAll(cpu.Cpuid(kLeafFamily11, 0).edx, kFamily11ExtensionBit)},
      {OPX_CPU_RDRAND, HasAll(basic.ecx, bit_RDRND)},
      {OPX_CPU_F16C, HasAll(basic.ecx, bit_F16C)},
      {OPX_CPU_AVX2_CLASS, HasAll(basic.ecx, bit_FMA) && HasAll(more.ebx, bit_AVX2 | bit_BMI | bit_BMI2)},
      {OPX_CPU_ADX, HasAll(more.ebx, bit_ADX)},
      {OPX_CPU_RDSEED, HasAll(more.ebx, bit_RDSEED)},
      {OPX_CPU_PREFETCHW, HasAll(extended.ecx, bit_PRFCHW)},
      {OPX_CPU_FAMILY11_MODEL1, Bits(basic.eax, 4, 11) == kFamily11Model1},
  };
  uint64_t features = 0;
  for (const auto& finding : findings) {
    if (finding.present) features |= finding.feature;
  }
  return features;
}

opxCpuClass ClassOf(uint64_t features) {
  if (HasAll(features, OPX_CPU_AVX | OPX_CPU_AVX_STATE)) {
    return features & OPX_CPU_AVX2_CLASS ? OPX_CLASS_AVX2 : OPX_CLASS_AVX;
  }
  if (features & OPX_CPU_SSE41) return OPX_CLASS_SSE4;
  if (features & OPX_CPU_SSSE3) return features & OPX_CPU_MOVBE ? OPX_CLASS_MOVBE : OPX_CLASS_SSSE3;
  return features & OPX_CPU_SSE2 ? OPX_CLASS_SSE2 : OPX_CLASS_GENERIC;
}

uint64_t FeaturesOfClass(opxCpuClass cpuClass) {
  constexpr uint64_t kGeneric = OPX_CPU_MMX | OPX_CPU_SSE;
  constexpr uint64_t kSse2 = kGeneric | OPX_CPU_SSE2;
  constexpr uint64_t kSsse3 = kSse2 | OPX_CPU_SSE3 | OPX_CPU_SSSE3;
  constexpr uint64_t kMovbe = kSsse3 | OPX_CPU_MOVBE;
  constexpr uint64_t kSse4 = kSsse3 | OPX_CPU_SSE41 | OPX_CPU_SSE42 | OPX_CPU_AES | OPX_CPU_PCLMULQDQ;
  constexpr uint64_t kAvx = kSse4 | OPX_CPU_AVX | OPX_CPU_AVX_STATE | OPX_CPU_RDRAND | OPX_CPU_F16C;
  constexpr uint64_t kAvx2 = kAvx | kMovbe | OPX_CPU_AVX2_CLASS | OPX_CPU_ADX | OPX_CPU_RDSEED | OPX_CPU_PREFETCHW;
  constexpr uint64_t kByClass[OPX_CLASS_COUNT] = {kGeneric, kSse2, kSsse3, kMovbe, kSse4, kAvx, kAvx2};
  return kByClass[cpuClass];
}

}  // namespace opx
