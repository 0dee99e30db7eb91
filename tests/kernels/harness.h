// The harness of the kernel tests: seeded inputs in exact-size buffers, the comparison of every form of a slot with the
// generic one, and of the SSE2 loops outside the kernel table with their plain twins.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "h265/kernels/kernel_registry.h"
#include "h265/kernels/kernel_table.h"
#include "primitives/plane_view.h"

namespace H265Enc::Test {

// A block of rows inside a buffer of a `Trial`.
template <typename T>
using Block = PlaneView<T>;

// The inputs and outputs of one kernel call. Two trials with one seed draw the same values.
class Trial {
 public:
  explicit Trial(uint32_t seed) : random_(seed) {}

  // A value in [low, high].
  int Int(int low, int high) { return static_cast<int>(low + static_cast<int64_t>(random_() % (1ll + high - low))); }

  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[Int(0, static_cast<int>(choices.size()) - 1)];
  }

  // `count` values in [low, high]: noise, the two extremes, one extreme or a gentle drift. The buffer ends with its
  // last element, so the address checks see any overrun, and is aligned to `alignment` bytes but often to no more.
  template <typename T>
  T* Buffer(size_t count, int low, int high, size_t alignment = alignof(T)) {
    T* values = static_cast<T*>(Allocate(count * sizeof(T), alignment));
    const auto next = Pattern(low, high);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<T>(next());
    return values;
  }

  // Such a buffer as rows; the pitch is `width` or somewhat more.
  template <typename T>
  Block<T> Rows(int width, int height, int low, int high) {
    const int pitch = width + Int(0, 1) * Int(0, 19);
    return {Buffer<T>((height - 1) * pitch + width, low, high), pitch, width, height};
  }

  // Keeps a kernel's return value for the comparison.
  void Record(int64_t result) { results_.push_back(result); }

  // Whether every buffer and recorded result equals the other trial's.
  testing::AssertionResult Matches(const Trial& other) const;

 private:
  struct Allocation {
    std::shared_ptr<uint8_t> storage;
    uint8_t* data;
    size_t size;
  };

  void* Allocate(size_t size, size_t alignment);
  std::function<int()> Pattern(int low, int high);

  std::mt19937 random_;
  std::vector<Allocation> allocations_;
  std::vector<int64_t> results_;
};

// Calls `check` for the generic set and for every other set that this processor can run.
void ForEachRunnableSet(const std::function<void(KernelSet, const KernelTable&)>& check);

// A case of one slot: `run` draws arguments from the trial and calls the slot of the given table. `variant` tells the
// cases of one slot apart.
struct SlotCase {
  std::string slot;
  int trials;
  std::function<void(const KernelTable&, Trial&)> run;
  std::string variant = {};
};

// A case that calls the slot through `call(kernel, trial)`, where `kernel` is the slot's form in the table under test.
template <typename Member, typename Call>
SlotCase CaseOf(std::string slot, Member member, int trials, Call call, std::string variant = {}) {
  return {std::move(slot), trials, [=](const KernelTable& table, Trial& trial) { call(table.*member, trial); },
          std::move(variant)};
}

// Walks the family's registry: runs the cases of each slot through every form of it that this processor can run, each
// form once, and expects the buffers and results that the generic form gives; a slot with no other form runs its cases
// through the generic one. A slot without a case fails, and so does a case of a slot that the family does not have.
void ExpectEveryFormMatchesGeneric(const KernelFamily& family, const std::vector<SlotCase>& cases);

// The two forms of a loop that lies outside the kernel table: the plain one defines the result.
enum class LoopForm { kPlain, kSse2 };

// A case of such a loop: `run` draws arguments from the trial and calls the form that it is given.
struct LoopCase {
  std::string name;
  int trials;
  std::function<void(LoopForm, Trial&)> run;
};

// Expects the same buffers and results from both forms.
void ExpectSse2FormsMatchPlain(const std::vector<LoopCase>& cases);

}  // namespace H265Enc::Test
