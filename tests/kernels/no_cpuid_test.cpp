// A program of its own, because a process fills its kernel table once.
#include <gtest/gtest.h>

#include <cstring>

#include "h265/kernels/kernel_table.h"
#include "primitives/processor.h"

namespace H265Enc::Test {
namespace {

struct NoCpuid final : opx::CpuidSource {
  bool HasCpuid() const override { return false; }
  opx::CpuidRegisters Cpuid(uint32_t, uint32_t) const override { return {}; }
  uint32_t SavedRegisterSets() const override { return 0; }
};

TEST(KernelTable, AFailedFeatureQueryIsReportedAndLeavesTheGenericSet) {
  const NoCpuid cpu;
  const opx::ScopedProcessor processor(cpu);
  EXPECT_EQ(InitKernelTable(), OPX_E_CPU_UNSUPPORTED);
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  EXPECT_EQ(std::memcmp(&Kernels(), &generic, sizeof generic), 0);
}

}  // namespace
}  // namespace H265Enc::Test
