/*
 * Maps coded SAO offsets to table entries, finds merge neighbours and resolves merges.
 */
#include "h265/src/filter/sao_params.h"

namespace H265Enc {

std::array<int, kSaoCodedOffsets> SaoCompParams::UsedEntries() const {
  std::array<int, kSaoCodedOffsets> entries;
  for (int i = 0; i < kSaoCodedOffsets; ++i) {
    // Edge types skip the flat index and give 0, 1, 3, 4; a band position of 30 gives 30, 31, 0,
    // 1.
    entries[i] = typeIdx == kSaoBand ? (bandPosition + i) % kSaoBandCount : i + (i >= kSaoFlatEdgeIndex);
  }
  return entries;
}

SaoMergeCandidates GetMergeCandidates(const FilterSite& site, std::span<const SaoCtuParams> picture) {
  const auto candidate = [&](int address) {
    return site.SharesSlice(site.Address(), address) ? &picture[address] : nullptr;
  };
  return {candidate(site.LeftAddress()), candidate(site.AboveAddress())};
}

void ResolveCtuParams(SaoCtuParams& ctu, const SaoMergeCandidates& candidates) {
  SaoCompParams& luma = ctu.Component(kLuma);
  if (luma.mode == SaoMode::kMerge) {
    // Copies the neighbour's resolved parameters, so that CTU must be resolved first and its
    // candidate must not be null.
    luma = candidates[luma.typeIdx]->Component(kLuma);
  } else if (luma.mode == SaoMode::kNew) {
    SaoOffsets used{};
    for (const int entry : luma.UsedEntries()) used[entry] = luma.offset[entry];
    luma.offset = used;
  }
}

}  // namespace H265Enc
