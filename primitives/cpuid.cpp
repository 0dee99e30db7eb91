#include "primitives/cpuid.h"

#include <cpuid.h>

#include <cstring>

// The compiler's helper toggles the flag where a processor can lack CPUID, and then answers 0.
bool opxHasCpuid() { return __get_cpuid_max(0, nullptr) != 0; }

void opxCpuid(uint32_t* regs, uint32_t leaf, uint32_t subleaf) {
  __cpuid_count(leaf, subleaf, regs[0], regs[1], regs[2], regs[3]);
}

namespace opx {
namespace {

class Host final : public CpuidSource {
 public:
  bool HasCpuid() const override { return opxHasCpuid(); }

  CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const override {
    uint32_t regs[4];
    opxCpuid(regs, leaf, subleaf);
    return {regs[0], regs[1], regs[2], regs[3]};
  }

  uint32_t SavedRegisterSets() const override {
    uint32_t low;
    asm volatile("xgetbv" : "=a"(low) : "c"(0) : "edx");
    return low;
  }
};

constexpr Host kHost;

}  // namespace

const CpuidSource& HostCpuid() { return kHost; }

CpuidRegisters LeafOrZeros(const CpuidSource& cpu, uint32_t leaf) {
  const uint32_t firstOfRange = leaf >= kLeafMaxExtended ? kLeafMaxExtended : kLeafVendor;
  if (!cpu.HasCpuid() || cpu.Cpuid(firstOfRange, 0).eax < leaf) return {};
  return cpu.Cpuid(leaf, 0);
}

uint32_t opxCpuidMaxLeaf(const CpuidSource& cpu) { return LeafOrZeros(cpu, kLeafVendor).eax; }

bool opxIsMakerCpu(const CpuidSource& cpu) {
  const CpuidRegisters leaf = LeafOrZeros(cpu, kLeafVendor);
  const uint32_t vendor[] = {leaf.ebx, leaf.edx, leaf.ecx};
  return std::memcmp(vendor, "OrvekSilicon", sizeof(vendor)) == 0;
}

}  // namespace opx
