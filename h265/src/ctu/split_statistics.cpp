/*
 * Derives a lower bound for the CU depth from the collocated CTUs of the reference pictures, and
 * keeps a mean CU cost per depth. `RecordCuCost` folds each cost into a running mean, and
 * `NearbyMeanCuCost` blends such means of a CTU and its neighbours to the left and above.
 */
#include "h265/src/ctu/split_statistics.h"

#include <algorithm>
#include <utility>

namespace H265Enc {

int CollocatedDepthFloor(const CtuSite& site) {
  constexpr int kSampledEvery = 4;
  const int parts = site.params.numPartsInCtu;
  int minDepth = kCuDepthCount, depthSum = 0;
  for (int list = 0; list < site.NumRefLists(); ++list) {
    const CuPartData* run = site.CollocatedRun(site.RefFrame(list, 0));
    for (int part = 0; part < parts; part += kSampledEvery) {
      minDepth = std::min<int>(minDepth, run[part].depth);
      depthSum += kSampledEvery * run[part].depth;
    }
  }
  // The mean is over two lists even in a P slice, which has one.
  const double meanDepth = 0.5 * depthSum / parts;
  // With two lists, samples half of depth 1 and half of depth 3 have a mean 1 above the minimum,
  // so the floor stays at 1. If all are 2 and the QP is no lower, it drops to 1.
  const bool mayBeCoarser = site.qp >= site.CollocatedRun(site.RefFrame(0, 0))->qp && meanDepth - minDepth <= 0.5;
  return std::max(minDepth - mayBeCoarser, 0);
}

void RecordCuCost(CtuSplitStats& stats, int depth, double cost) {
  const double count = stats.count[depth]++;
  // After three costs with a mean of 100, a fourth of 120 gives (300 + 120) / 4 = 105. The
  // fraction is cut off.
  stats.meanCost[depth] =
      static_cast<uint64_t>((static_cast<double>(stats.meanCost[depth]) * count + cost) / (count + 1));
}

double NearbyMeanCuCost(const CtuSite& site, int depth) {
  constexpr double kOwnWeight = 0.61, kNeighbourWeight = 0.39;
  static constexpr std::pair<int, int> kNeighbours[] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}};
  const std::span<const CtuSplitStats> stats = site.picture->splitStats;
  const auto totalOf = [depth](const CtuSplitStats& ctu) { return ctu.meanCost[depth] * ctu.count[depth]; };

  uint64_t neighbourTotal = 0;
  uint32_t neighbourCount = 0;
  for (const auto& [columns, rows] : kNeighbours) {
    if (const int address = site.NeighbourCtuAddr(columns, rows); address >= 0) {
      neighbourTotal += totalOf(stats[address]);
      neighbourCount += stats[address].count[depth];
    }
  }
  const CtuSplitStats& own = stats[site.ctbAddr];
  // Zero tells the caller that no CU of this depth is on record, and avoids dividing by zero.
  if (own.count[depth] + neighbourCount == 0) return 0;
  return (kOwnWeight * static_cast<double>(totalOf(own)) + kNeighbourWeight * static_cast<double>(neighbourTotal)) /
         (kOwnWeight * own.count[depth] + kNeighbourWeight * neighbourCount);
}

}  // namespace H265Enc
