/*
 * Turns the tables of the picture's GPU pre-analysis into answers about one CU or PU: whether
 * intra is worth trying, which angular modes to measure, and which vector a PU takes at what cost.
 * Lookups add the block's place in the CTU to the CTU's place in the picture and divide by the
 * block size of the table. Nothing is kept between calls. HasGpuVectors must hold for a rectangle
 * before GpuSeededVector is called with it.
 */
#include "h265/src/ctu/gpu_guidance.h"

#include <algorithm>
#include <limits>

#include "h265/src/analysis/gpu_me_results.h"

namespace H265Enc {
namespace {

constexpr double kPrescreenRatioUnit = 1.0 / 256;

// The distortion of a macroblock, whole or in quarters, in the list's best reference.
uint32_t InterEstimate(const CtuSite& site, int list, int column, int row) {
  uint32_t best = std::numeric_limits<uint32_t>::max();
  for (int refIdx = 0; refIdx < site.slice->numRefIdx[list]; ++refIdx) {
    const auto& distortions = site.picture->gpuResults->references[list][refIdx]->distortions;
    uint32_t quarters = 0;
    // Macroblock (3, 5) covers the 8x8 blocks in columns 6 and 7 of rows 10 and 11.
    for (int i = 0; i < kQuarters; ++i) quarters += distortions[kGpu8x8].At(2 * column + i % 2, 2 * row + i / 2);
    best = std::min({best, quarters, static_cast<uint32_t>(distortions[kGpu16x16].At(column, row))});
  }
  return best;
}

std::array<int, kIntraModeCount> GradientTotals(const CtuSite& site, const QuadBlock& pu) {
  const GpuMeResults& results = *site.picture->gpuResults;
  // A 4x4 PU reads its single 4x4 histogram. Larger PUs add up 8x8 histograms, 4 by 4 of them for
  // a 32x32 PU.
  const int unit = std::min(pu.Size(), 8), units = pu.Size() / unit;
  const BlockTable<GradientHistogram>& histograms = unit == 4 ? results.histograms4x4 : results.histograms8x8;
  const int firstColumn = (site.ctuX + pu.x) / unit, firstRow = (site.ctuY + pu.y) / unit;

  std::array<int, kIntraModeCount> totals{};
  for (int row = firstRow; row < firstRow + units; ++row) {
    for (int column = firstColumn; column < firstColumn + units; ++column) {
      const GradientHistogram& histogram = histograms.At(column, row);
      for (int mode = 0; mode < kIntraModeCount; ++mode) totals[mode] += histogram[mode];
    }
  }
  return totals;
}

}  // namespace

// A 32x32 CU is judged by its four macroblocks, any other by the one that holds its corner. The intra estimate counts
// once for each list.
bool PassesIntraPrescreen(const CtuSite& site, const QuadBlock& cu) {
  const int macroblocks = cu.Size() == 2 * kMacroblockSize ? kQuarters : 1;
  const int firstColumn = (site.ctuX + cu.x) / kMacroblockSize, firstRow = (site.ctuY + cu.y) / kMacroblockSize;
  uint32_t intra = 0, inter = std::numeric_limits<uint32_t>::max();
  for (int list = 0; list < site.NumRefLists(); ++list) {
    uint32_t listSum = 0;
    for (int i = 0; i < macroblocks; ++i) {
      const int column = firstColumn + i % 2, row = firstRow + i / 2;
      listSum += InterEstimate(site, list, column, row);
      intra += site.picture->gpuResults->intraEstimates.At(column, row).cost;
    }
    // The lists compete over the whole CU: one list has to serve all its macroblocks, while each
    // macroblock may use another reference of that list.
    inter = std::min(inter, listSum);
  }
  // A ratio of 192 and an inter estimate of 4000 give a limit of 3000, which intra has to stay
  // below.
  return intra < site.params.intraPrescreenRatio * kPrescreenRatioUnit * inter;
}

// The lowest mode wins a tie.
uint64_t GpuIntraCandidates(const CtuSite& site, const QuadBlock& pu) {
  std::array<int, kIntraModeCount> totals = GradientTotals(site, pu);
  uint64_t modes = 0;
  for (int taken = 0; taken < site.params.intraCandidatesStage1[pu.log2Size]; ++taken) {
    // The range starts at the first angular mode, so planar and DC are not proposed. A taken mode
    // drops to -1 to leave the next rounds to the others.
    const auto largest = std::max_element(totals.begin() + kIntraFirstAngular, totals.end());
    modes |= uint64_t{1} << (largest - totals.begin());
    *largest = -1;
  }
  return modes;
}

bool HasGpuVectors(const PuRect& rect) { return GetGpuBlockSizeIndex(rect.width, rect.height) != kNoGpuBlockSize; }

VectorCost GpuSeededVector(const CtuSite& site, const PuRect& rect, int list, int refIdx, const MotionRates& rates,
                           const AmvpCandList& predictors) {
  const GpuReferenceResults& results = *site.picture->gpuResults->references[list][refIdx];
  const int size = GetGpuBlockSizeIndex(rect.width, rect.height);
  // Each size has a table in units of its own blocks: a 16 wide PU at x = 16 in the CTU at 64 is
  // in column 5.
  const int column = (site.ctuX + rect.x) / rect.width, row = (site.ctuY + rect.y) / rect.height;
  const MotionVector seed = results.vectors[size].At(column, row);
  const auto priced = [&](MotionVector mv, int distortion) {
    const int mvdCost = rates.OfMvd(mv, predictors);
    return VectorCost{mv, distortion + mvdCost, mvdCost};
  };
  // From this index on there is one distortion per block, that of the seed itself, so the vector
  // cannot be moved.
  if (size >= kGpuLargeSizeCount) return priced(seed, results.distortions[size].At(column, row));

  const int32_t* const distortions = &results.distortions[size].At(column * kRefinedDistortionStride, row);
  // The seed is only the fifth of the nine positions tried and has no preference: on equal cost
  // the position tried first, further up or left, is kept.
  VectorCost best{seed, std::numeric_limits<int>::max(), 0};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const VectorCost moved = priced(MotionVector::Of(seed.x + dx, seed.y + dy), distortions[RefinedPosition(dx, dy)]);
      if (moved.cost < best.cost) best = moved;
    }
  }
  return best;
}

}  // namespace H265Enc
