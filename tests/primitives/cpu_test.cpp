// Features, classes, cache sizes and the streaming rules, on made-up processors.
#include <cstring>

#include "primitives/cpu_features.h"
#include "primitives/cpu_queries.h"
#include "primitives/streaming.h"
#include "tests/primitives/support.h"

namespace opx::Test {
namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

constexpr uint32_t Without(std::initializer_list<int> bits) {
  uint32_t word = kAll;
  for (const int bit : bits) word &= ~(1u << bit);
  return word;
}

FakeCpu CpuWithEveryFeature() {
  FakeCpu cpu(kLeafMoreFeatures);
  cpu.Leaf(kLeafFeatures) = {0x600, 0, kAll, kAll};
  cpu.Leaf(kLeafMoreFeatures).ebx = kAll;
  cpu.Leaf(kLeafMaxExtended).eax = kLeafExtendedFeatures;
  cpu.Leaf(kLeafExtendedFeatures).ecx = kAll;
  cpu.Leaf(kLeafFamily11).edx = 2;
  cpu.savedRegisterSets = 7;
  return cpu;
}

TEST(Cpu, EachFeatureComesFromItsOwnBits) {
  constexpr uint64_t kEvery = 0x7EFFF;
  constexpr auto eax = &CpuidRegisters::eax, ebx = &CpuidRegisters::ebx;
  constexpr auto ecx = &CpuidRegisters::ecx, edx = &CpuidRegisters::edx;
  const struct {
    uint32_t leaf;
    uint32_t CpuidRegisters::*word;
    int flippedBit;
    uint64_t lost;
  } cases[] = {{1, edx, 23, 0x1},
               {1, edx, 25, 0x2},
               {1, edx, 26, 0x4},
               {1, ecx, 0, 0x8},
               {1, ecx, 9, 0x10},
               {1, ecx, 22, 0x20},
               {1, ecx, 19, 0x40},
               {1, ecx, 20, 0x80},
               {1, ecx, 28, 0x300},
               {1, ecx, 27, 0x200},
               {1, ecx, 25, 0x400},
               {1, ecx, 1, 0x800},
               {1, ecx, 30, 0x2000},
               {1, ecx, 29, 0x4000},
               {1, ecx, 12, 0x8000},
               {7, ebx, 5, 0x8000},
               {7, ebx, 3, 0x8000},
               {7, ebx, 8, 0x8000},
               {7, ebx, 19, 0x10000},
               {7, ebx, 18, 0x20000},
               {0, eax, 0, 0x38000},
               {0x80000001, ecx, 8, 0x40000},
               {0x80000000, eax, 0, 0x40000}};
  for (const auto& [leaf, word, flippedBit, lost] : cases) {
    FakeCpu cpu = CpuWithEveryFeature();
    cpu.Leaf(leaf).*word ^= 1u << flippedBit;
    EXPECT_EQ(opxProbeCpuFeatures(cpu), kEvery & ~lost) << std::hex << lost;
  }
  FakeCpu family11 = CpuWithEveryFeature();
  family11.Leaf(kLeafFeatures).eax = 0xB10;
  EXPECT_EQ(opxProbeCpuFeatures(family11), kEvery | 0x80001000);
}

TEST(Cpu, InitChoosesTheClassAndItsMask) {
  const struct {
    uint32_t ecx, edx, savedRegisterSets;
    opxCpuClass cpuClass;
    uint64_t enabled;
  } cases[] = {{kAll, kAll, 7, OPX_CLASS_AVX2, 0x7EFFF},
               {Without({12}), kAll, 7, OPX_CLASS_AVX, 0x6FDF},
               {kAll, kAll, 3, OPX_CLASS_SSE4, 0xCDF},
               {Without({28, 19}), kAll, 7, OPX_CLASS_MOVBE, 0x3F},
               {Without({28, 19, 22}), kAll, 7, OPX_CLASS_SSSE3, 0x1F},
               {Without({28, 19, 9}), kAll, 7, OPX_CLASS_SSE2, 0x7},
               {Without({28, 19, 9}), Without({26}), 7, OPX_CLASS_GENERIC, 0x3}};
  for (const auto& [ecx, edx, savedRegisterSets, cpuClass, enabled] : cases) {
    FakeCpu cpu = CpuWithEveryFeature();
    cpu.Leaf(kLeafFeatures) = {0, 0, ecx, edx};
    cpu.savedRegisterSets = savedRegisterSets;
    const ScopedProcessor processor(cpu);
    EXPECT_EQ(opxInit(), OPX_OK);
    EXPECT_EQ(opxCpuIndex, cpuClass);
    EXPECT_EQ(opxEnabledFeatureMask, enabled);
  }
}

TEST(Cpu, TheHostAgreesWithTheCompilersProbe) {
  EXPECT_EQ(opxInit(), OPX_W_OTHER_VENDOR);
  EXPECT_EQ(opxCpuIndex >= OPX_CLASS_AVX, __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ(opxCpuIndex >= OPX_CLASS_SSE4, __builtin_cpu_supports("sse4.1") != 0);
  EXPECT_EQ(opxHasAvxState(), __builtin_cpu_supports("avx") != 0);
  EXPECT_TRUE(opxHasTimeStampCounter() && opxReadTimeStampCounter() != 0);
}

TEST(Cpu, WithoutCpuidEverythingIsGeneric) {
  FakeCpu cpu = CpuWithEveryFeature();
  cpu.hasCpuid = false;
  const ScopedProcessor processor(cpu);
  EXPECT_EQ(opxInit(), OPX_W_OTHER_VENDOR);
  EXPECT_EQ(opxCpuIndex, OPX_CLASS_GENERIC);
  EXPECT_EQ(opxEnabledFeatureMask, 3u);
  EXPECT_EQ(opxGetCpuFeatures(nullptr, nullptr), OPX_E_CPU_UNSUPPORTED);
}

TEST(Cpu, FeatureQueryReadsLeafOneOrTheRequestedLeaf) {
  FakeCpu cpu = CpuWithEveryFeature();
  cpu.Leaf(4, 1) = {11, 12, 13, 14};
  const ScopedProcessor processor(cpu);
  uint64_t mask;
  std::memcpy(&mask, "rawcpuid", sizeof(mask));
  std::vector<uint32_t> regs = {4, 0, 1, 0};
  EXPECT_EQ(opxGetCpuFeatures(&mask, regs.data()), OPX_OK);
  EXPECT_EQ(regs, (std::vector<uint32_t>{11, 12, 13, 14}));
  EXPECT_EQ(mask, 0x7EFFFu);
  EXPECT_EQ(opxGetCpuFeatures(&mask, regs.data()), OPX_OK);
  EXPECT_EQ(regs, (std::vector<uint32_t>{0x600, 0, kAll, kAll}));
  EXPECT_EQ(opxGetCpuFeatures(nullptr, regs.data()), OPX_E_NULL_POINTER);
}

TEST(Cpu, InformationRecordDecodesTheSignatureAndTopology) {
  FakeCpu cpu = CpuWithEveryFeature();
  cpu.Leaf(kLeafFeatures) = {0x01A52643, 2 << 16, Without({20, 22}), kAll};
  cpu.Leaf(kLeafCacheDescriptors) = {0x7B01, 0, 0, 0x29};
  cpu.Leaf(kLeafCacheParameters).eax = 5u << 26;
  cpu.Leaf(kLeafExtendedFeatures).edx = 1 << 29;
  const ScopedProcessor processor(cpu);
  opxCpuInfo info;
  EXPECT_EQ(opxGetCpuInfo(info), 0x7B01u);
  EXPECT_EQ((std::vector{info.extendedFamily, info.extendedModel, info.type, info.family, info.model, info.stepping}),
            (std::vector<uint32_t>{0x1A, 5, 2, 6, 4, 3}));
  EXPECT_EQ(info.coresPerPackage, 6u);
  EXPECT_TRUE(info.severalLogicalProcessors && info.supports64Bit && info.sse41 && info.avx && info.osXsave);
  EXPECT_FALSE(info.sse42 || info.movbe);

  cpu.Leaf(kLeafVendor).eax = 3;
  cpu.Leaf(kLeafMaxExtended).eax = kLeafMaxExtended;
  cpu.Leaf(kLeafFeatures).ebx = 1 << 16;
  EXPECT_EQ(opxCoresPerPackage(), 1u);
  EXPECT_FALSE(opxHas64BitSupport() || opxHasSeveralLogicalProcessors());
}

// The size, or minus the status.
int32_t LargestCacheOf(const FakeCpu& cpu) {
  const ScopedProcessor processor(cpu);
  int32_t size = -1;
  const opxStatus status = opxGetMaxCacheSize(&size);
  EXPECT_EQ(size == 0, status != OPX_OK);
  return status == OPX_OK ? size : -status;
}

TEST(Cpu, LargestCacheFromDescriptors) {
  const std::pair<CpuidRegisters, int32_t> cases[] = {
      {{0x00007B01, 0x29000000, 0, 0x41}, 4 * kMiB},
      {{0x80EC0001, 0, 0x003A0000, 0}, 192 * kKiB},  // a register with bit 31 set holds no descriptors
      {{0x00007B02, 0, 0, 0}, -OPX_E_NO_CACHE_SIZE},
      {{0x00000101, 0x02, 0, 0}, -OPX_E_NO_CACHE_SIZE},
  };
  for (const auto& [leaf, expected] : cases) {
    FakeCpu cpu(3);
    cpu.Leaf(kLeafCacheDescriptors) = leaf;
    EXPECT_EQ(LargestCacheOf(cpu), expected);
  }
  EXPECT_EQ(LargestCacheOf(FakeCpu(1)), -OPX_E_CPU_UNSUPPORTED);
  EXPECT_EQ(LargestCacheOf(FakeCpu(0x80000004)), -OPX_E_CPU_UNSUPPORTED);
  EXPECT_EQ(LargestCacheOf(FakeCpu(4, "AnotherMaker")), -OPX_E_CPU_UNSUPPORTED);
  EXPECT_EQ(opxGetMaxCacheSize(nullptr), OPX_E_NULL_POINTER);
}

TEST(Cpu, LargestCacheFromParametersSkipsInstructionCaches) {
  FakeCpu cpu(kLeafCacheParameters);
  EXPECT_EQ(LargestCacheOf(cpu), -OPX_E_NO_CACHE_SIZE);
  const auto cache = [](uint32_t type, uint32_t sets) {
    return CpuidRegisters{type, 7 << 22 | 1 << 12 | 63, sets - 1, 0};
  };
  cpu.Leaf(kLeafCacheParameters, 0) = cache(2, 8192);
  cpu.Leaf(kLeafCacheParameters, 1) = cache(3, 2048);
  cpu.Leaf(kLeafCacheParameters, 2) = cache(1, 32);
  cpu.Leaf(kLeafCacheParameters, 4) = cache(3, 4096);  // beyond the end of the list
  EXPECT_EQ(LargestCacheOf(cpu), 2 * kMiB);
}

bool StreamsOneRow(opxCpuClass cpuClass, size_t bytes) { return StreamsRegion(cpuClass, bytes, 1); }

// An address on a 64-byte boundary, and one 14 bytes short of a 16-byte boundary.
const void* const kAlignedStart = reinterpret_cast<const void*>(0x10000);
const void* const kRaggedStart = reinterpret_cast<const void*>(0x10002);

bool StreamsAlignedZero(opxCpuClass cpuClass, size_t bytes) { return StreamsZero(cpuClass, kAlignedStart, bytes); }

TEST(Streaming, StartsAtEachClassesThreshold) {
  constexpr uint8_t k512KiB = kCacheOf512KiB, k4MiB = 0x29;
  const struct {
    bool (*streams)(opxCpuClass, size_t);
    opxCpuClass cpuClass;
    uint8_t cache;
    size_t firstStreamed;
  } cases[] = {{StreamsCopy, OPX_CLASS_SSE2, k512KiB, 256 * kKiB},
               {StreamsCopy, OPX_CLASS_SSSE3, k512KiB, 256 * kKiB + 1},
               {StreamsCopy, OPX_CLASS_SSE4, k512KiB, kMiB},
               {StreamsCopy, OPX_CLASS_SSE4, k4MiB, 2 * kMiB},
               {StreamsOneRow, OPX_CLASS_SSE2, k4MiB, kMiB + 1},
               {StreamsOneRow, OPX_CLASS_SSSE3, k4MiB, 2 * kMiB + 1},
               {StreamsOneRow, OPX_CLASS_AVX2, k512KiB, kMiB},
               {StreamsAlignedZero, OPX_CLASS_SSE2, k512KiB, 512 * kKiB + 1},
               {StreamsAlignedZero, OPX_CLASS_SSE4, k4MiB, 4 * kMiB},
               {StreamsAlignedZero, OPX_CLASS_AVX, k512KiB, 2 * kMiB + 1},
               {StreamsFill, OPX_CLASS_SSE2, k512KiB, kMiB + 1},
               {StreamsFill, OPX_CLASS_SSE4, k4MiB, 4 * kMiB + 1},
               {StreamsFill, OPX_CLASS_AVX2, k4MiB, 4 * kMiB + 1}};
  for (const auto& entry : cases) {
    const FakeCpu cpu = CpuWithCache(entry.cache);
    const ScopedProcessor processor(cpu);
    EXPECT_FALSE(entry.streams(entry.cpuClass, entry.firstStreamed - 1)) << "case " << &entry - cases;
    EXPECT_TRUE(entry.streams(entry.cpuClass, entry.firstStreamed)) << "case " << &entry - cases;
    EXPECT_FALSE(StreamsRegion(OPX_CLASS_SSE4, 63, kMiB));
  }
}

TEST(Streaming, SseClassZeroingWeighsWhatIsLeftAfterAligning) {
  const FakeCpu cpu = CpuWithCache(kCacheOf512KiB);
  const ScopedProcessor processor(cpu);
  constexpr size_t kHead = 14;
  for (const opxCpuClass cpuClass : {OPX_CLASS_SSE2, OPX_CLASS_SSSE3, OPX_CLASS_SSE4}) {
    EXPECT_FALSE(StreamsZero(cpuClass, kRaggedStart, 512 * kKiB + kHead)) << cpuClass;
    EXPECT_TRUE(StreamsZero(cpuClass, kRaggedStart, 512 * kKiB + kHead + 1)) << cpuClass;
  }
  EXPECT_TRUE(StreamsZero(OPX_CLASS_AVX2, kRaggedStart, 2 * kMiB + 1));
}

TEST(Streaming, WithoutAUsableCacheSizeOnlyHugeRegionsAndTranspositionsStream) {
  for (const FakeCpu& cpu : {FakeCpu(2, "AnotherMaker"), CpuWithCache(0x3D)}) {
    const ScopedProcessor processor(cpu);
    EXPECT_FALSE(StreamsCopy(OPX_CLASS_SSE2, INT32_MAX));
    EXPECT_FALSE(StreamsFill(OPX_CLASS_SSE4, INT32_MAX));
    EXPECT_FALSE(StreamsRegion(OPX_CLASS_SSE4, 32768, 65535));
    EXPECT_TRUE(StreamsRegion(OPX_CLASS_SSE4, 65536, 65536));
    EXPECT_TRUE(StreamsTransposition(OPX_CLASS_SSSE3, {1088, 192}));
    EXPECT_FALSE(StreamsTransposition(OPX_CLASS_SSSE3, {1024, 1024}));
    EXPECT_FALSE(StreamsTransposition(OPX_CLASS_SSE2, {1088, 192}));
  }
}

}  // namespace
}  // namespace opx::Test
