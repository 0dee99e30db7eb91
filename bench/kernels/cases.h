// How a kernel family tells `kernel_bench` what to time. Each `*_cases.cpp` defines one `Family`, which adds a case or
// a few for every slot that the encoder calls. `ZVX_SLOT(name)` gives the first two arguments of `Cases::Add`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "h265/kernels/kernel_registry.h"

namespace H265Enc::Bench {

// One call of one slot.
struct Case {
  std::string family;
  std::string slot;  // as the family's registry spells it
  std::string variant;
  std::function<void(const KernelTable&, benchmark::State&)> run;

  std::string Name() const { return variant.empty() ? slot : slot + "/" + variant; }
};

// The cases of all families, with the buffers that they work on.
class Cases {
 public:
  // `count` values in [low, high] on a 64-byte boundary. They last for the whole run.
  template <typename T>
  T* Buffer(size_t count, int low, int high) {
    T* values = static_cast<T*>(Allocate(count * sizeof(T)));
    std::uniform_int_distribution<int> draw(low, high);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<T>(draw(random_));
    return values;
  }

  // Times `call(kernel)` with each set's form of the slot. `variant` tells several cases of one slot apart; together
  // they weigh as one slot in the summary.
  template <typename Member, typename Call>
  void Add(const char* slot, Member member, const std::string& variant, Call call) {
    const auto run = [=](const KernelTable& table, benchmark::State& state) {
      const auto kernel = table.*member;
      Call local = call;
      for (auto _ : state) local(kernel);
    };
    all_.push_back({family_, slot, variant, run});
  }

  template <typename Member, typename Call>
  void Add(const char* slot, Member member, Call call) {
    Add(slot, member, "", call);
  }

  const std::vector<Case>& All() const { return all_; }

 private:
  friend class Family;

  void* Allocate(size_t size);

  std::string family_;
  std::vector<Case> all_;
  std::vector<std::shared_ptr<void>> buffers_;
  std::mt19937 random_;
};

// Enters a family's cases when the program starts.
class Family {
 public:
  Family(const char* name, void (*addCases)(Cases&));
};

Cases& RegisteredCases();

}  // namespace H265Enc::Bench
