// The vector forms of the SAO apply kernels: a byte shuffle looks up the offsets of a whole vector of samples.
#pragma once

#include <cstring>

#include "h265/kernels/bit_depth.h"
#include "h265/kernels/filter/sao_rows.h"
#include "h265/kernels/filter/vector/sao_edges.h"

namespace H265Enc::Simd {
namespace {

// The five offsets in 16-bit lanes.
inline __m128i OffsetTable(const int* edgeOffsets) {
  return PackSigned32(Load<16>(edgeOffsets), Load<4>(edgeOffsets + 4));
}

// Stores offset(samples, edge indices) for the whole run.
template <typename Sample>
void OffsetVectors(SaoRun<Sample> run, auto offset) {
  constexpr int kLanes = 16 / sizeof(Sample);
  const auto filtered = [&](int x) {
    const __m128i centre = Load<16>(run.centre + x);
    return offset(centre, EdgeIndices<Sample>(Load<16>(run.a + x), centre, Load<16>(run.b + x)));
  };
  if (run.count < kLanes) {
    const __m128i samples = filtered(0);
    std::memcpy(run.out, &samples, run.count * sizeof(Sample));
    return;
  }
  // The last vector overlaps the one before it, which is harmless because the inputs are copies.
  const int last = run.count - kLanes;
  for (int x = 0; x < last; x += kLanes) Store<16>(run.out + x, filtered(x));
  Store<16>(run.out + last, filtered(last));
}

inline void OffsetByteRun(const SaoApplyCtu<uint8_t>& ctu, const SaoRun<uint8_t>& run) {
  const __m128i table = _mm_packs_epi16(OffsetTable(ctu.edgeOffsets), __m128i{});
  OffsetVectors(run, [table](__m128i samples, __m128i indices) {
    return FlipSignBits(_mm_adds_epi8(FlipSignBits(samples), Shuffle8(table, indices)));
  });
}

template <int kBitDepth>
void OffsetWordRun(const SaoApplyCtu<uint16_t>& ctu, const SaoRun<uint16_t>& run) {
  OffsetVectors(run, [table = OffsetTable(ctu.edgeOffsets)](__m128i samples, __m128i indices) {
    return Clip16(Add16(samples, Shuffle8(table, ByteIndicesOf(indices))), MaxSample(kBitDepth));
  });
}

void SaoApply(const SaoApplyCtu<uint8_t>& ctu, auto... availMask) { ApplySaoRows(OffsetByteRun, ctu, availMask...); }

// Only the clip table tells the bit depth. Depths other than 9 and 10 go through the table itself.
inline void SaoApply(const SaoApplyCtu<uint16_t>& ctu) {
  const auto clipsTo = [&](int bitDepth) { return ctu.clipCentre[MaxSample(bitDepth) + 1] == MaxSample(bitDepth); };
  ApplySaoRows(clipsTo(9) ? OffsetWordRun<9> : clipsTo(10) ? OffsetWordRun<10> : OffsetRunByTable<uint16_t>, ctu);
}

}  // namespace
}  // namespace H265Enc::Simd
