/*
 * Derives a cache size from CPUID in two ways. FindLargestCache uses the parameters listed by leaf
 * 4 and turns to the one-byte descriptors of leaf 2 only when the processor's largest leaf is too
 * low for that. FindDescribedCache uses leaf 2 alone, with just the upper rows of the same table.
 */
#include "primitives/cache_size.h"

#include <algorithm>
#include <bitset>
#include <span>

namespace opx {
namespace {

constexpr int32_t kKiB = 1024;
constexpr int32_t kMiB = 1024 * kKiB;

struct CacheDescriptors {
  int32_t bytes;
  uint8_t descriptors[9];  // the unused ones are 0, which describes nothing
};

// Largest first, so that the first match is the largest cache.
constexpr CacheDescriptors opxCacheSizeTable[] = {
    {24 * kMiB, {0xEC}},
    {18 * kMiB, {0xEB}},
    {16 * kMiB, {0x4D}},
    {12 * kMiB, {0xEA, 0x4C}},
    {8 * kMiB, {0xE4, 0xDE, 0x4B, 0x47}},
    {6 * kMiB, {0x4E, 0x4A}},
    {4 * kMiB, {0xE3, 0xDD, 0xD8, 0x49, 0x29, 0x46}},
    {3 * kMiB, {0x48}},
    {2 * kMiB, {0xE2, 0xDC, 0xD7, 0xD2, 0x25, 0x7D, 0x85, 0x45}},
    {1 * kMiB, {0xD6, 0xD1, 0x23, 0x87, 0x7C, 0x78, 0x84, 0x44}},
    {512 * kKiB, {0xD0, 0x22, 0x7B, 0x80, 0x86, 0x3E, 0x7F, 0x83, 0x43}},
    {384 * kKiB, {0x3D}},
    {256 * kKiB, {0x21, 0x7A, 0x82, 0x3C, 0x3F, 0x42}},
    {192 * kKiB, {0x3A}},
    {128 * kKiB, {0x79, 0x39, 0x3B, 0x41}},
};

// Covers the rows before the 384 KiB one, from 24 MiB down to 512 KiB. This relies on the table
// staying sorted and keeping a 384 KiB row.
constexpr std::span<const CacheDescriptors> opxCacheDescriptorTable(opxCacheSizeTable,
                                                                    std::ranges::find(opxCacheSizeTable, 384 * kKiB,
                                                                                      &CacheDescriptors::bytes));

std::bitset<256> ListedDescriptors(const CpuidSource& cpu) {
  const CpuidRegisters leaf = LeafOrZeros(cpu, kLeafCacheDescriptors);
  const uint32_t readsNeeded = Bits(leaf.eax, 0, 7);
  std::bitset<256> listed;
  // The low byte of EAX is the number of reads that the leaf needs. Any count other than 1, 0
  // included, gives an empty set.
  if (readsNeeded != 1) return listed;
  // Subtracting the count clears the low byte of EAX, so that it is not taken for a descriptor.
  for (const uint32_t word : {leaf.eax - readsNeeded, leaf.ebx, leaf.ecx, leaf.edx}) {
    // A register whose top bit is set holds no valid descriptors and is skipped whole.
    const bool holdsDescriptors = !Bits(word, 31, 31);
    for (int bit = 0; holdsDescriptors && bit < 32; bit += 8) listed.set(Bits(word, bit, bit + 7));
  }
  // The table pads its rows with 0, so a listed 0 would match the very first row and report 24
  // MiB.
  return listed.reset(0);
}

// 0 when the table has none of the processor's descriptors.
int32_t opxCacheSizeFromLeaf2(const CpuidSource& cpu, std::span<const CacheDescriptors> table) {
  const std::bitset<256> listed = ListedDescriptors(cpu);
  for (const CacheDescriptors& row : table) {
    if (std::ranges::any_of(row.descriptors, [&](uint8_t descriptor) { return listed[descriptor]; })) return row.bytes;
  }
  return 0;
}

int32_t CacheSizeFromLeaf4(const CpuidSource& cpu) {
  constexpr uint32_t kMaxCaches = 32;
  constexpr uint32_t kNoMoreCaches = 0;
  constexpr uint32_t kInstructionCache = 2;
  int32_t largest = 0;
  // The bound ends the loop even if no subleaf ever reports the type that closes the list.
  for (uint32_t index = 0; index < kMaxCaches; ++index) {
    const CpuidRegisters cache = cpu.Cpuid(kLeafCacheParameters, index);
    const uint32_t type = Bits(cache.eax, 0, 4);
    if (type == kNoMoreCaches) break;
    if (type == kInstructionCache) continue;
    const uint32_t ways = Bits(cache.ebx, 22, 31) + 1;
    const uint32_t partitions = Bits(cache.ebx, 12, 21) + 1;
    const uint32_t lineSize = Bits(cache.ebx, 0, 11) + 1;
    const uint32_t sets = cache.ecx + 1;
    // CPUID stores each factor less one, hence the additions above. With EBX 0x01C0003F and ECX 63
    // this gives 8 ways * 1 partition * 64 bytes * 64 sets = 32768 bytes.
    largest = std::max(largest, static_cast<int32_t>(ways * partitions * lineSize * sets));
  }
  return largest;
}

}  // namespace

CacheSize FindLargestCache(const CpuidSource& cpu) {
  const uint32_t maxLeaf = opxCpuidMaxLeaf(cpu);
  // A largest leaf with its top bit set counts as negative, and so as too small.
  if (static_cast<int32_t>(maxLeaf) < static_cast<int32_t>(kLeafCacheDescriptors) || !opxIsMakerCpu(cpu)) {
    return {OPX_E_CPU_UNSUPPORTED, 0};
  }
  const int32_t bytes =
      maxLeaf >= kLeafCacheParameters ? CacheSizeFromLeaf4(cpu) : opxCacheSizeFromLeaf2(cpu, opxCacheSizeTable);
  return {bytes > 0 ? OPX_OK : OPX_E_NO_CACHE_SIZE, bytes};
}

int32_t FindDescribedCache(const CpuidSource& cpu) {
  return opxIsMakerCpu(cpu) ? opxCacheSizeFromLeaf2(cpu, opxCacheDescriptorTable) : 0;
}

}  // namespace opx
