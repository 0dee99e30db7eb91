#include "h265/kernels/kernel_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <thread>
#include <vector>

#include "primitives/cpu.h"
#include "tests/kernels/harness.h"
#include "tests/support/kernel_sets.h"

namespace H265Enc::Test {
namespace {

using Slots = std::array<uintptr_t, sizeof(KernelTable) / sizeof(uintptr_t)>;

Slots SlotsOf(const KernelTable& table) { return std::bit_cast<Slots>(table); }

TEST(KernelTable, FeaturesChooseTheSet) {
  constexpr uint64_t kSse4 = OPX_CPU_SSSE3 | OPX_CPU_SSE41 | OPX_CPU_SSE42;
  constexpr uint64_t kAvx = kSse4 | OPX_CPU_MOVBE | OPX_CPU_AVX;
  const std::pair<uint64_t, KernelSet> cases[] = {
      {0, KernelSet::kGeneric},
      {OPX_CPU_SSE2 | OPX_CPU_SSE3 | OPX_CPU_MOVBE, KernelSet::kGeneric},
      {OPX_CPU_SSSE3, KernelSet::kSsse3},
      {OPX_CPU_SSSE3 | OPX_CPU_SSE41 | OPX_CPU_MOVBE, KernelSet::kSsse3},
      {kSse4, KernelSet::kSse4},
      {kSse4 | OPX_CPU_MOVBE, KernelSet::kMovbe},
      {kAvx | OPX_CPU_AVX_STATE, KernelSet::kSse4},
      {kAvx | OPX_CPU_AVX2_CLASS, KernelSet::kSse4},
      {kAvx | OPX_CPU_AVX2_CLASS | OPX_CPU_AVX_STATE, KernelSet::kAvx2},
  };
  for (const auto& [features, set] : cases) EXPECT_EQ(ChooseKernelSet(features), set) << std::hex << features;
}

TEST(KernelTable, EverySetFillsAllSlots) {
  EXPECT_EQ(Slots().size(), 107u);
  ForEachRunnableSet([](KernelSet, const KernelTable& table) { EXPECT_EQ(std::ranges::count(SlotsOf(table), 0u), 0); });
}

TEST(KernelTable, ThreadsThatInitialiseAtOnceAllSeeThisProcessorsSet) {
  const Slots expected = SlotsOf(MakeKernelTable(HostKernelSet()));
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      EXPECT_EQ(InitKernelTable(), 0);
      EXPECT_EQ(SlotsOf(Kernels()), expected);
    });
  }
}

}  // namespace
}  // namespace H265Enc::Test
