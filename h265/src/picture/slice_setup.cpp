/*
 * Cuts the picture into slices and fills in the values that they share. `SetSlice` runs once per
 * frame, since it applies the reference set to the DPB; `SetSliceQp` comes after it and may be
 * repeated for each new QP. The multipliers depend on the slice type, which the choice of
 * references can still turn into I, so they cannot be worked out earlier.
 */
#include "h265/src/picture/slice_setup.h"

#include <algorithm>
#include <cmath>

#include "h265/src/params/chroma_qp.h"
#include "h265/src/picture/references.h"

namespace H265Enc {
namespace {

// The last run takes the remainder.
void AppendEqualRuns(std::vector<int>& starts, int firstCtu, int ctuCount, int runs) {
  // Ten CTUs in three runs start at 0, 3 and 6, and the last run has four. `runs` must not exceed
  // `ctuCount`, or starts would repeat.
  for (int run = 0; run < runs; ++run) starts.push_back(firstCtu + run * (ctuCount / runs));
}

// With wavefronts, a slice that starts inside a row must end in that row (H.265 7.4.3.3).
bool SuitsWavefronts(const std::vector<int>& boundaries, int columns) {
  // With 10 columns, a slice from 5 to 14 fails, while one from 5 to 9 passes.
  return std::ranges::adjacent_find(boundaries, [columns](int first, int next) {
           return first % columns != 0 && (next - 1) / columns != first / columns;
         }) == boundaries.end();
}

std::vector<int> BoundariesAlongRows(const H265EncoderParams& params) {
  const int64_t slices = params.numSlices, rows = params.ctuRows;
  std::vector<int> boundaries;
  if (slices <= rows) {
    for (int slice = 0; slice < slices; ++slice) {
      // Three slices over eight rows start at rows 0, 2 and 5.
      boundaries.push_back(static_cast<int>(slice * rows / slices) * params.ctuColumns);
    }
  } else {
    for (int row = 0; row < rows; ++row) {
      // The differences add up to exactly `slices`: five slices over three rows give 1, 2 and 2
      // runs.
      const auto runs = static_cast<int>((row + 1) * slices / rows - row * slices / rows);
      AppendEqualRuns(boundaries, row * params.ctuColumns, params.ctuColumns, runs);
    }
  }
  boundaries.push_back(params.ctuCount);
  return boundaries;
}

void SetTypeAndReferenceCounts(const H265EncoderParams& params, const FramePosition& frame, H265Slice& slice) {
  slice.type = frame.IsB() ? SliceType::kB : frame.type == kFrameTypeP ? SliceType::kP : SliceType::kI;
  slice.numRefIdx = {params.numRefFrames, params.numRefsList1};
  if (params.bPyramid && frame.IsB()) {
    // A count of 1 would halve to 0 and leave the list empty.
    for (int& count : slice.numRefIdx) count = std::max(1, count / 2);
  }
  if (params.pFramesAsB && slice.type == SliceType::kP) {
    slice.type = SliceType::kB;
    // Both lists can then hold the same pictures, which allows prediction from two of them.
    slice.numRefIdx[1] = slice.numRefIdx[0];
  }
  if (!params.bPyramid && frame.miniGopPos > 0) slice.numRefIdx[0] = params.numRefsList0FlatB;
}

void SetFilters(const H265SPS& sps, const H265PPS& pps, H265Slice& slice) {
  slice.deblockingDisabled = pps.pps_deblocking_filter_disabled_flag;
  slice.betaOffsetDiv2 = pps.pps_beta_offset_div2;
  slice.tcOffsetDiv2 = pps.pps_tc_offset_div2;
  slice.loopFilterAcrossSlices = pps.pps_loop_filter_across_slices_enabled_flag;
  // SAO is estimated as part of the deblocking step, and for luma only.
  slice.saoLuma = sps.sample_adaptive_offset_enabled_flag && !slice.deblockingDisabled;
}

// Indexed by pyramid layer; four entries cover mini-GOPs of up to 8 frames.
constexpr float kPyramidLambdaFactors[] = {0.442f, 0.3536f, 0.3536f, 0.68f};
constexpr double kIntraLambdaFactor = 0.57;
constexpr double kInterLambdaFactor = 0.4624;
constexpr double kCycleStartLambdaFactor = 0.578;
constexpr int kLambdaBaseQp = 12;
constexpr double kBitFractions = 256;

// The fewer frames profit from a picture, the more its bits weigh.
double SliceLambda(const H265EncoderParams& params, const FramePosition& frame, const H265Slice& slice) {
  const int qpAboveBase = slice.qp - kLambdaBaseQp;
  // Doubles every 3 QP: QP 30 gives 2^6 / 256 = 0.25.
  const double base = std::pow(2.0, qpAboveBase / 3.0) / kBitFractions;
  if (slice.type == SliceType::kI) {
    // The factor in brackets is 1 without B frames, 0.9 at `gopRefDist` 3, and 0.5 from 11 on.
    return base * kIntraLambdaFactor * (1 - std::min(0.5, (params.gopRefDist - 1) * 0.05));
  }
  if (params.bPyramid) {
    const double lambda = base * kPyramidLambdaFactors[frame.pyramidLayer];
    return frame.pyramidLayer == 0 ? lambda : lambda * std::clamp(qpAboveBase / 6.0, 2.0, 4.0);
  }
  if (slice.type == SliceType::kP && frame.pCycle == 0) {
    return base * (params.pCycleLength == 1 ? kInterLambdaFactor : kCycleStartLambdaFactor);
  }
  // The division is between integers here, unlike in the pyramid: QP 29 gives 2 and QP 30 gives 3.
  return base * kInterLambdaFactor * std::clamp(qpAboveBase / 6, 2, 4);
}

}  // namespace

std::vector<int> SliceBoundaries(const H265EncoderParams& params) {
  std::vector<int> boundaries;
  AppendEqualRuns(boundaries, 0, params.ctuCount, params.numSlices);
  boundaries.push_back(params.ctuCount);
  // Equal CTU counts are preferred; whole rows or parts of one row are the fallback for
  // wavefronts.
  return !params.wpp || SuitsWavefronts(boundaries, params.ctuColumns) ? boundaries : BoundariesAlongRows(params);
}

H265Slice SetSlice(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps, H265FrameList& dpb,
                   H265Frame& frame) {
  H265Slice slice;
  slice.idr = frame.idr;
  // The mask also suits negative POCs: with 8 bits, -3 becomes 253.
  slice.pocLsb = frame.poc & ((1 << sps.log2_max_pic_order_cnt_lsb) - 1);
  slice.temporalMvp = sps.sps_temporal_mvp_enabled_flag;
  // The SPS's sets are looked up by mini-GOP position between anchors, and by P cycle position for
  // the anchors.
  slice.spsRpsIndex = frame.miniGopPos > 0 ? frame.miniGopPos : frame.pCycle;
  SetFilters(sps, pps, slice);
  SetTypeAndReferenceCounts(params, frame, slice);
  // Must follow the type and the counts, which it reads and may lower.
  ChooseReferences(params, sps, dpb, frame, slice);
  return slice;
}

void SetSliceQp(const H265EncoderParams& params, const FramePosition& frame, int qp, H265Slice& slice) {
  slice.qp = qp;
  slice.rd.lambda = SliceLambda(params, frame, slice);
  // The factor turns 1/256 bits back into whole bits, and the root turns squared error into
  // absolute error: a lambda of 0.1156 gives 5.44.
  slice.rd.motionLambda = std::sqrt(kBitFractions * slice.rd.lambda);
  // A chroma QP 3 below the luma QP gives a weight of 2.
  slice.rd.chromaWeight = std::pow(2.0, (qp - ChromaQp(qp)) / 3.0);
}

}  // namespace H265Enc
