// The harness of the kernel tests: seeded inputs in exact-size buffers, and the comparison of every processor set with
// the generic one.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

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

// One slot under test: `run` draws arguments from the trial and calls the slot of the given table.
struct SlotCase {
  std::string name;
  int trials;
  std::function<void(const KernelTable&, Trial&)> run;
};

// Runs each case through the generic set and through every other set that this processor can run, and expects the same
// buffers and results from all.
void ExpectEverySetMatchesGeneric(const std::vector<SlotCase>& cases);

// Which form each of the five sets installs in a slot. `forms` names a form for every set, in the order generic, SSSE3,
// SSE4, MOVBE, AVX2: sets with the same letter share one form, and sets with different letters have forms of their own.
struct SlotForms {
  std::string name;
  uintptr_t (*form)(const KernelTable&);
  std::string forms;
};

template <auto kSlot>
uintptr_t FormIn(const KernelTable& table) {
  return reinterpret_cast<uintptr_t>(table.*kSlot);
}

// Compares the slots' forms in every set that this processor runs, without calling them.
void ExpectSetsInstallForms(const std::vector<SlotForms>& slots);

}  // namespace H265Enc::Test
