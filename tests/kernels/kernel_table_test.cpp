/*
 * Checks how a feature mask selects a kernel set, that the tables of the sets this processor can
 * run have no empty slot, and that these tables agree with the registry on which sets share a
 * form. Whole tables are compared as arrays of slot addresses. The last test fills the
 * process-wide table from four threads at once and compares it with one built directly for the
 * host's set.
 */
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
  // With AVX present the choice is SSE4, even when MOVBE is there too, unless both the AVX2 class
  // and the AVX state are reported. MOVBE makes a difference only on top of full SSE4 and without
  // AVX.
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
  ForEachRunnableSet([](KernelSet, const KernelTable& table) { EXPECT_EQ(std::ranges::count(SlotsOf(table), 0u), 0); });
}

// Walks every family's registry: two sets share a slot's form exactly when the registry gives them the form of one
// level. The installers of a level are compiled for it, so only the sets that this processor runs can be built.
TEST(KernelTable, EachSetInstallsTheFormsOfTheRegistry) {
  const std::vector<KernelSet> sets = RunnableKernelSets();
  std::vector<KernelTable> tables;
  for (const KernelSet set : sets) tables.push_back(MakeKernelTable(set));
  for (const KernelFamily& family : kKernelFamilies) {
    for (const SlotForms& slot : family.slots) {
      for (size_t a = 0; a < sets.size(); ++a) {
        for (size_t b = a + 1; b < sets.size(); ++b) {
          const bool shared = family.form(tables[a], slot.index) == family.form(tables[b], slot.index);
          EXPECT_EQ(shared, FormName(slot, sets[a]) == FormName(slot, sets[b]))
              << slot.name << ": the sets " << NameOf(sets[a]) << " and " << NameOf(sets[b])
              << (shared ? " install one form" : " install two forms") << ", but the registry names "
              << FormName(slot, sets[a]) << " and " << FormName(slot, sets[b]);
        }
      }
    }
  }
}

TEST(KernelTable, ThreadsThatInitialiseAtOnceAllSeeThisProcessorsSet) {
  const Slots expected = SlotsOf(MakeKernelTable(HostKernelSet()));
  // Each jthread joins when the vector is destroyed, which happens before `expected` goes away
  // because that was declared first; the threads read it by reference.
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
