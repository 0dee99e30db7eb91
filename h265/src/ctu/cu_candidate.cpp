#include "h265/src/ctu/cu_candidate.h"

namespace H265Enc {

void CuCandidate::WriteRecords(const CtuSite& site, const QuadBlock& cu) const {
  const std::span<CuPartData> records = site.Records(cu);
  const PartMode partMode = pus[0].partMode;
  if (partMode == PartMode::k2Nx2N) {
    std::ranges::fill(records, CuPartData(pus[0]));
  } else {
    for (int i = 0; i < PuCount(partMode); ++i) site.FillRecords(GetPuRect(cu, partMode, i), pus[i]);
  }
  // A tree that is split at all is split at its first unit.
  if (tuDepths[cu.absPartIdx] == 0) return;
  for (int part = cu.absPartIdx; CuPartData & record : records) record.trDepth = tuDepths[part++];
}

}  // namespace H265Enc
