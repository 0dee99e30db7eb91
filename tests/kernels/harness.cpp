/*
 * Draws the test inputs and compares kernel forms by running a case twice on equal seeds, once
 * with the reference form and once with the form under test. A Trial owns the buffers and recorded
 * results of one run, and Matches compares two of them afterwards. This rests on both runs making
 * the same draws in the same order, so a case must not let its draws depend on what a kernel
 * returned.
 */
#include "tests/kernels/harness.h"

#include <algorithm>
#include <ranges>

#include "tests/support/kernel_sets.h"

namespace H265Enc::Test {
namespace {

constexpr size_t kLineSize = 64;

}  // namespace

// The pointer stays valid as long as the Trial or a copy of it lives. The bytes are not
// initialised here, and Matches reads them all, so the caller has to fill them.
void* Trial::Allocate(size_t size, size_t alignment) {
  // Half of the buffers start with their allocation, so that the address checks see underruns too.
  const size_t skew = Int(0, 1) ? Int(0, kLineSize - 1) / alignment * alignment : 0;
  auto* start = static_cast<uint8_t*>(operator new (skew + size, std::align_val_t{kLineSize}));
  // Storage from the aligned operator new must go back through the delete with the same alignment,
  // which the default deleter would not use.
  const auto release = [](uint8_t* storage) { operator delete (storage, std::align_val_t{kLineSize}); };
  allocations_.push_back({{start, release}, start + skew, size});
  return start + skew;
}

// Half of the draws give plain noise, a quarter the two extremes. Most of the returned functions
// draw from this Trial on each call, so they must not outlive it.
std::function<int()> Trial::Pattern(int low, int high) {
  switch (Int(0, 7)) {
    case 0:
    case 1: return [=, this] { return Int(0, 1) ? high : low; };
    case 2: return [value = Int(0, 1) ? high : low] { return value; };
    case 3:
      // The 64-bit value keeps a step past the limits of int from overflowing before the clamp.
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
  // Expects the same number and sizes of buffers in both trials, in the same order. The bytes
  // compared include the padding between rows, so stray writes there are found as well.
  for (size_t i = 0; i < allocations_.size(); ++i) {
    const Allocation& ours = allocations_[i];
    const auto [here, there] = std::mismatch(ours.data, ours.data + ours.size, other.allocations_.at(i).data);
    if (here != ours.data + ours.size) {
      // The unary plus prints the bytes as numbers instead of characters.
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

namespace {

using Run = std::function<void(Trial&)>;

// Runs each seed both ways, and reports the first on which the buffers or results differ.
testing::AssertionResult SameOnEverySeed(int trials, const Run& expected, const Run& actual) {
  for (int seed = 0; seed < trials; ++seed) {
    // Fresh trials for each seed keep runs independent, so a reported seed can be repeated alone.
    Trial wanted(seed), got(seed);
    expected(wanted);
    actual(got);
    if (const auto result = got.Matches(wanted); !result) {
      return testing::AssertionFailure() << "seed " << seed << ": " << result.message();
    }
  }
  return testing::AssertionSuccess();
}

std::string Described(const SlotCase& slotCase) {
  return slotCase.variant.empty() ? slotCase.slot : slotCase.slot + " (" + slotCase.variant + ")";
}

}  // namespace

void ExpectEveryFormMatchesGeneric(const KernelFamily& family, const std::vector<SlotCase>& cases) {
  std::vector<std::pair<KernelSet, KernelTable>> tables;
  for (const KernelSet set : RunnableKernelSets()) tables.emplace_back(set, MakeKernelTable(set));
  // Relies on the generic set coming first. The reference points into the vector, which must not
  // grow after this.
  const KernelTable& generic = tables.front().second;
  for (const SlotForms& slot : family.slots) {
    const auto isOfSlot = [&](const SlotCase& slotCase) { return slotCase.slot == slot.name; };
    if (std::ranges::none_of(cases, isOfSlot)) ADD_FAILURE() << slot.name << " has no case";
    // Forms already handled, by address. Starting with the generic one skips it in the loop, and a
    // form shared by several sets runs only for the first of them.
    std::vector<uintptr_t> compared = {family.form(generic, slot.index)};
    for (const auto& [set, table] : tables) {
      const uintptr_t form = family.form(table, slot.index);
      if (std::ranges::find(compared, form) != compared.end()) continue;
      compared.push_back(form);
      const std::string where = " in the set " + NameOf(set) + ", form " + FormName(slot, set);
      for (const SlotCase& slotCase : cases | std::views::filter(isOfSlot)) {
        SCOPED_TRACE(Described(slotCase) + where);
        const auto result = SameOnEverySeed(
            slotCase.trials, [&](Trial& trial) { slotCase.run(generic, trial); },
            [&](Trial& trial) { slotCase.run(table, trial); });
        // Does not end the test, so the remaining cases and slots still run.
        if (!result) ADD_FAILURE() << Described(slotCase) << where << ", " << result.message();
      }
    }
    // A slot that has only its generic form here still runs its cases, for the checks that they make.
    if (compared.size() > 1) continue;
    for (const SlotCase& slotCase : cases | std::views::filter(isOfSlot)) {
      SCOPED_TRACE(Described(slotCase));
      for (int seed = 0; seed < slotCase.trials; ++seed) {
        Trial trial(seed);
        slotCase.run(generic, trial);
      }
    }
  }
  // Looks the other way round: a case with a misspelt slot name would otherwise never run.
  for (const SlotCase& slotCase : cases) {
    const auto named = [&](const SlotForms& slot) { return slotCase.slot == slot.name; };
    if (std::ranges::none_of(family.slots, named)) {
      ADD_FAILURE() << "a case of " << slotCase.slot << ", which is no slot of the family " << family.name;
    }
  }
}

void ExpectSse2FormsMatchPlain(const std::vector<LoopCase>& cases) {
  for (const LoopCase& loop : cases) {
    SCOPED_TRACE(loop.name);
    const auto result = SameOnEverySeed(
        loop.trials, [&](Trial& trial) { loop.run(LoopForm::kPlain, trial); },
        [&](Trial& trial) { loop.run(LoopForm::kSse2, trial); });
    if (!result) ADD_FAILURE() << "the SSE2 form of " << loop.name << ", " << result.message();
  }
}

}  // namespace H265Enc::Test
