#include "tests/kernels/harness.h"

#include <algorithm>

#include "tests/support/kernel_sets.h"

namespace H265Enc::Test {
namespace {

constexpr size_t kLineSize = 64;

}  // namespace

void* Trial::Allocate(size_t size, size_t alignment) {
  // Half of the buffers start with their allocation, so that the address checks see underruns too.
  const size_t skew = Int(0, 1) ? Int(0, kLineSize - 1) / alignment * alignment : 0;
  auto* start = static_cast<uint8_t*>(operator new (skew + size, std::align_val_t{kLineSize}));
  const auto release = [](uint8_t* storage) { operator delete (storage, std::align_val_t{kLineSize}); };
  allocations_.push_back({{start, release}, start + skew, size});
  return start + skew;
}

std::function<int()> Trial::Pattern(int low, int high) {
  switch (Int(0, 7)) {
    case 0:
    case 1: return [=, this] { return Int(0, 1) ? high : low; };
    case 2: return [value = Int(0, 1) ? high : low] { return value; };
    case 3:
      return [=, this, value = int64_t{Int(low, high)}]() mutable {
        value = std::clamp<int64_t>(value + Int(-2, 2), low, high);
        return static_cast<int>(value);
      };
    default: return [=, this] { return Int(low, high); };
  }
}

testing::AssertionResult Trial::Matches(const Trial& other) const {
  if (results_ != other.results_) {
    return testing::AssertionFailure() << "results " << testing::PrintToString(results_) << " against "
                                       << testing::PrintToString(other.results_);
  }
  for (size_t i = 0; i < allocations_.size(); ++i) {
    const Allocation& ours = allocations_[i];
    const auto [here, there] = std::mismatch(ours.data, ours.data + ours.size, other.allocations_.at(i).data);
    if (here != ours.data + ours.size) {
      return testing::AssertionFailure() << "buffer " << i << ", byte " << here - ours.data << " of " << ours.size
                                         << ": " << +*here << " against " << +*there;
    }
  }
  return testing::AssertionSuccess();
}

void ForEachRunnableSet(const std::function<void(KernelSet, const KernelTable&)>& check) {
  for (const KernelSet set : RunnableKernelSets()) {
    SCOPED_TRACE(NameOf(set));
    check(set, MakeKernelTable(set));
  }
}

void ExpectEverySetMatchesGeneric(const std::vector<SlotCase>& cases) {
  const KernelTable generic = MakeKernelTable(KernelSet::kGeneric);
  ForEachRunnableSet([&](KernelSet set, const KernelTable& table) {
    if (set == KernelSet::kGeneric) return;
    for (const SlotCase& slot : cases) {
      for (int seed = 0; seed < slot.trials; ++seed) {
        Trial expected(seed), actual(seed);
        slot.run(generic, expected);
        slot.run(table, actual);
        if (const auto result = actual.Matches(expected); !result) {
          ADD_FAILURE() << slot.name << "_" << NameOf(set) << ", seed " << seed << ": " << result.message();
          break;
        }
      }
    }
  });
}

void ExpectSetsInstallForms(const std::vector<SlotForms>& slots) {
  // The installers of a level are compiled for it, so only the sets that this processor runs can be built.
  const std::vector<KernelSet> sets = RunnableKernelSets();
  std::vector<KernelTable> tables;
  for (const KernelSet set : sets) tables.push_back(MakeKernelTable(set));
  for (const SlotForms& slot : slots) {
    ASSERT_EQ(slot.forms.size(), static_cast<size_t>(KernelSet::kAvx2) + 1) << slot.name;
    for (size_t a = 0; a < sets.size(); ++a) {
      for (size_t b = a + 1; b < sets.size(); ++b) {
        const size_t formA = static_cast<size_t>(sets[a]), formB = static_cast<size_t>(sets[b]);
        EXPECT_EQ(slot.form(tables[a]) == slot.form(tables[b]), slot.forms[formA] == slot.forms[formB])
            << slot.name << " in the sets " << NameOf(sets[a]) << " and " << NameOf(sets[b]);
      }
    }
  }
}

}  // namespace H265Enc::Test
