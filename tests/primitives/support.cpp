/*
 * Implements the scripted processor, the noise buffers and the per-class fixture. A buffer is
 * filled once at construction; GetsTheSameFrom then snapshots it, restores it between model and
 * kernel, and has Holds report the first byte that differs. The fixture picks the class by setting
 * the global `opxCpuIndex`.
 */
#include "tests/primitives/support.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <random>

#include "primitives/cpu_features.h"

namespace opx::Test {

FakeCpu::FakeCpu(uint32_t maxLeaf, const char* vendor) {
  uint32_t name[3];
  // Exactly 12 bytes are read, so `vendor` must have at least that many.
  std::memcpy(name, vendor, sizeof(name));
  // CPUID returns the vendor name in EBX, EDX, ECX order, which is why the last two words change
  // places.
  Leaf(kLeafVendor) = {maxLeaf, name[0], name[2], name[1]};
}

CpuidRegisters FakeCpu::Cpuid(uint32_t leaf, uint32_t subleaf) const {
  // Asking for a leaf when the processor claims to have no CPUID fails the test.
  EXPECT_TRUE(hasCpuid);
  const auto found = leaves.find({leaf, subleaf});
  return found != leaves.end() ? found->second : CpuidRegisters{};
}

FakeCpu CpuWithCache(uint8_t descriptor) {
  FakeCpu cpu(kLeafCacheDescriptors);
  cpu.Leaf(kLeafCacheDescriptors) = {1, descriptor, 0, 0};
  return cpu;
}

Buffer::Buffer(size_t size, size_t offset) : size_(size), offset_(offset) {
  static constexpr std::align_val_t kLine{64};
  // The generator is shared, so successive buffers get different noise.
  static std::minstd_rand noise;
  storage_.reset(static_cast<uint8_t*>(operator new(offset + size, kLine)),
                 [](uint8_t* storage) { operator delete(storage, kLine); });
  // Large buffers repeat their start, with a prime period that no stride of a kernel shares.
  constexpr size_t kPeriod = 4099;
  uint8_t* const bytes = storage_.get();
  const size_t total = offset + size;
  std::generate_n(bytes, std::min(total, kPeriod), [] { return static_cast<uint8_t>(noise() >> 8); });
  // For 10000 bytes this copies 4099 to position 4099 and the remaining 1802 to 8198.
  for (size_t i = kPeriod; i < total; i += kPeriod) std::copy_n(bytes, std::min(total - i, kPeriod), bytes + i);
}

void Buffer::Restore(const Bytes& contents) { std::ranges::copy(contents, storage_.get()); }

testing::AssertionResult Buffer::Holds(const Bytes& expected) const {
  if (std::equal(expected.begin(), expected.end(), storage_.get())) return testing::AssertionSuccess();
  const auto [wanted, found] = std::mismatch(expected.begin(), expected.end(), storage_.get());
  // The index is relative to Start, so a changed byte in front of it is reported as negative.
  return testing::AssertionFailure() << "byte " << found - Start() << " of " << size_ << " at offset " << offset_
                                     << " is " << +*found << ", not " << +*wanted;
}

void EveryClass::SetUp() {
  // The host's real features decide here, not those of the fixture's made-up processor.
  if (GetParam() > ClassOf(*opxProbeCpuFeatures(HostCpuid()))) GTEST_SKIP() << "beyond this processor";
  opxCpuIndex = GetParam();
}

INSTANTIATE_TEST_SUITE_P(Primitives, EveryClass,
                         testing::Values(OPX_CLASS_GENERIC, OPX_CLASS_SSE2, OPX_CLASS_SSSE3, OPX_CLASS_MOVBE,
                                         OPX_CLASS_SSE4, OPX_CLASS_AVX, OPX_CLASS_AVX2));

}  // namespace opx::Test
