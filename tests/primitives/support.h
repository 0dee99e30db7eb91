// What the primitives' tests share: a made-up processor, exact-size buffers, and a fixture for each processor class.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "primitives/cpu.h"
#include "primitives/cpuid.h"
#include "primitives/processor.h"

namespace opx::Test {

inline constexpr int32_t kKiB = 1024;
inline constexpr int32_t kMiB = 1024 * kKiB;

// Answers zeros for every leaf that the test has not set.
struct FakeCpu final : CpuidSource {
  explicit FakeCpu(uint32_t maxLeaf, const char* vendor = "OrvekSilicon");

  bool HasCpuid() const override { return hasCpuid; }
  CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const override;
  uint32_t SavedRegisterSets() const override { return savedRegisterSets; }

  CpuidRegisters& Leaf(uint32_t leaf, uint32_t subleaf = 0) { return leaves[{leaf, subleaf}]; }

  bool hasCpuid = true;
  uint32_t savedRegisterSets = 0;
  std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves;
};

// A processor whose leaf 2 lists one descriptor.
FakeCpu CpuWithCache(uint8_t descriptor);
inline constexpr uint8_t kCacheOf512KiB = 0x7B;

using Bytes = std::vector<uint8_t>;

// Noise that starts `offset` bytes after a cache line and ends with its allocation, so that the address checks see an
// overrun. `Contents` includes the bytes before the start.
class Buffer {
 public:
  Buffer(size_t size, size_t offset);

  template <typename T = uint8_t>
  T* Start() const {
    return reinterpret_cast<T*>(storage_.get() + offset_);
  }

  Bytes Contents() const { return {storage_.get(), storage_.get() + offset_ + size_}; }

  // Expects `kernel()` to leave in the buffer what `model()` does. Both start from the present contents.
  template <typename Kernel, typename Model>
  testing::AssertionResult GetsTheSameFrom(Kernel kernel, Model model) {
    const Bytes before = Contents();
    model();
    const Bytes expected = Contents();
    Restore(before);
    kernel();
    return Holds(expected);
  }

 private:
  void Restore(const Bytes& contents);
  testing::AssertionResult Holds(const Bytes& expected) const;

  std::shared_ptr<uint8_t> storage_;
  size_t size_;
  size_t offset_;
};

// Makes the entry points run the forms of one class, on a processor whose small cache lets large calls stream.
class EveryClass : public testing::TestWithParam<opxCpuClass> {
 protected:
  void SetUp() override;
  void TearDown() override { opxCpuIndex = OPX_CLASS_GENERIC; }

 private:
  FakeCpu cpu_ = CpuWithCache(kCacheOf512KiB);
  ScopedProcessor processor_{cpu_};
};

}  // namespace opx::Test
