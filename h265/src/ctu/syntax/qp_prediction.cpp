#include "h265/src/ctu/syntax/qp_prediction.h"

namespace H265Enc {
namespace {

int PartsOfCu(const H265EncoderParams& params, const CuPartData& record) {
  return params.numPartsInCtu >> (2 * record.depth);
}

// The last coded unit of `run` before unit `end`, negative when there is none.
int FindPrevCodedPart(const H265EncoderParams& params, const CuPartData* run, int end) {
  int part = end - 1;
  while (part >= 0 && run[part].predMode == PredMode::kNotCoded) part -= PartsOfCu(params, run[part]);
  return part;
}

// qPY_PREV: the search goes back through the slice, but with wavefronts not beyond the start of the row.
int GetLastCodedQp(const CtuSite& site, int groupStart) {
  const H265EncoderParams& params = site.params;
  const CuPartData* run = site.cuData;
  for (int address = site.ctbAddr, end = groupStart;; --address, end = params.numPartsInCtu, run -= end) {
    if (const int part = FindPrevCodedPart(params, run, end); part >= 0) return run[part].qp;
    const bool startsWavefront = site.pps.entropy_coding_sync_enabled_flag && address % params.ctuColumns == 0;
    if (startsWavefront || address == site.slice->firstCtuAddr) return site.slice->qp;
  }
}

}  // namespace

int GetQpPredictor(const CtuSite& site, int absPartIdx) {
  const int partsInGroup = site.params.numPartsInCtu >> (2 * site.params.cuQpDeltaDepth);
  const int groupStart = absPartIdx & -partsInGroup;
  const int column = PartColumn(groupStart), row = PartRow(groupStart);
  const int previous = GetLastCodedQp(site, groupStart);
  const int left = column > 0 ? site.cuData[PartIndex(column - 1, row)].qp : previous;
  const int above = row > 0 ? site.cuData[PartIndex(column, row - 1)].qp : previous;
  return (left + above + 1) >> 1;
}

void UpdateUncodedCuQp(const CtuSite& site) {
  const H265EncoderParams& params = site.params;
  if (!params.cuQpDeltaEnabled || params.quantGroupSize != params.ctuSize) return;
  const auto predicted = static_cast<int8_t>(GetQpPredictor(site, 0));
  for (int part = 0; part < params.numPartsInCtu && !site.cuData[part].HasAnyCbf();) {
    for (const int cuEnd = part + PartsOfCu(params, site.cuData[part]); part < cuEnd; ++part) {
      site.cuData[part].qp = predicted;
    }
  }
}

}  // namespace H265Enc
