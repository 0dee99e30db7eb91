// The generic form of the SAO statistics kernel.
#include "h265/kernels/filter/forms.h"
#include "h265/kernels/filter/sao_edges.h"
#include "h265/kernels/filter/sao_stats.h"

namespace H265Enc {
namespace {

// The samples that the deblocking of later CTUs no longer changes.
SaoArea FinalArea(const SaoStatsCtu& ctu) {
  const bool luma = ctu.compIdx == 0;
  const int openColumns = luma ? 5 : 3, openRows = luma ? 4 : 2;
  return {0, ctu.width - openColumns, 0, ctu.height - openRows};
}

// Adds each sample of the area to the entry that `classify` gives for its address.
void Count(SaoStatsCtu ctu, SaoArea area, SaoTypeStats& stats, auto classify) {
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* rec = ctu.rec + y * ctu.recPitch;
    const uint8_t* org = ctu.org + y * ctu.orgPitch;
    for (int x = area.left; x < area.right; ++x) {
      const int entry = classify(rec + x);
      stats.diff[entry] += org[x << ctu.orgStepLog2] - rec[x];
      ++stats.count[entry];
    }
  }
}

void CountEdgeClass(SaoEdgeCounter* countEdges, const SaoStatsCtu& ctu, int typeIdx, SaoTypeStats& stats) {
  const auto [dx, dy] = kSaoEdgeSteps[typeIdx];
  const bool above = ctu.availMask & kSaoAbove;
  SaoArea area = FinalArea(ctu);
  if (typeIdx == kSaoEdge135) {
    // The first sample of this class's first row depends on the CTU above-left, the others on the CTU above.
    countEdges(ctu, typeIdx, {ctu.availMask & kSaoAboveLeft ? 0 : 1, above ? area.right : 1, 0, 1}, stats);
    area.top = 1;
  }
  if (dx != 0 && !(ctu.availMask & kSaoLeft)) area.left = 1;
  if (dy != 0 && !above) area.top = 1;
  countEdges(ctu, typeIdx, area, stats);
}

}  // namespace

void CountEdgesBySample(const SaoStatsCtu& ctu, int typeIdx, SaoArea area, SaoTypeStats& stats) {
  const int step = kSaoEdgeSteps[typeIdx].dy * ctu.recPitch + kSaoEdgeSteps[typeIdx].dx;
  Count(ctu, area, stats, [step](const uint8_t* c) { return SaoEdgeIndex(c[-step], *c, c[step]); });
}

void GatherSaoStats(SaoEdgeCounter* countEdges, const SaoStatsCtu& ctu, int numTypes, SaoTypeStats* stats) {
  for (int typeIdx = 0; typeIdx < numTypes; ++typeIdx) {
    stats[typeIdx] = {};
    if (typeIdx == kSaoBand) {
      Count(ctu, FinalArea(ctu), stats[typeIdx], [](const uint8_t* c) { return *c >> kSaoBandShift; });
    } else {
      CountEdgeClass(countEdges, ctu, typeIdx, stats[typeIdx]);
    }
  }
}

namespace {

void SaoStats(const SaoStatsCtu& ctu, int numTypes, SaoTypeStats* stats) {
  GatherSaoStats(CountEdgesBySample, ctu, numTypes, stats);
}

}  // namespace

ZVX_DEFINE_FORMS(InstallSaoStats_px, FilterKernels, ZVX_SAO_STATS_FORMS, px)

}  // namespace H265Enc
