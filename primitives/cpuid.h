// The processor's identification instructions, behind an interface so that tests can play any processor.
#pragma once

#include <cstdint>

namespace opx {

struct CpuidRegisters {
  uint32_t eax, ebx, ecx, edx;
};

class CpuidSource {
 public:
  virtual bool HasCpuid() const = 0;
  virtual CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const = 0;
  // XGETBV(0): the register sets that the operating system saves. It faults unless leaf 1 shows OSXSAVE.
  virtual uint32_t SavedRegisterSets() const = 0;

 protected:
  ~CpuidSource() = default;
};

// The processor that runs this code.
const CpuidSource& HostCpuid();

inline constexpr uint32_t kLeafVendor = 0;
inline constexpr uint32_t kLeafFeatures = 1;
inline constexpr uint32_t kLeafCacheDescriptors = 2;
inline constexpr uint32_t kLeafCacheParameters = 4;
inline constexpr uint32_t kLeafMoreFeatures = 7;
inline constexpr uint32_t kLeafFamily11 = 0x20000001;
inline constexpr uint32_t kLeafMaxExtended = 0x80000000;
inline constexpr uint32_t kLeafExtendedFeatures = 0x80000001;

// Bits `first` to `last` of a register, both included.
constexpr uint32_t Bits(uint32_t word, int first, int last) { return word << (31 - last) >> (31 - last + first); }

// Subleaf 0 of a basic or extended leaf; zeros when the processor does not have it.
CpuidRegisters LeafOrZeros(const CpuidSource& cpu, uint32_t leaf);

uint32_t opxCpuidMaxLeaf(const CpuidSource& cpu);

// Whether the processor has CPUID and calls itself "OrvekSilicon". Only such processors' cache sizes are trusted.
bool opxIsMakerCpu(const CpuidSource& cpu);

}  // namespace opx

// Whether the ID bit of EFLAGS can be toggled.
bool opxHasCpuid();

// Stores EAX, EBX, ECX and EDX.
void opxCpuid(uint32_t* regs, uint32_t leaf, uint32_t subleaf);
