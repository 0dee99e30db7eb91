/*
 * Estimates a macroblock's intra cost by predicting it from its neighbours in the same frame in a
 * few modes and keeping the lowest SATD. Nothing is shared between calls, so macroblocks can be
 * estimated in any order.
 */
#include "gpu/runtime/intra_estimate.h"

#include <algorithm>

#include "h265/kernels/distortion_wrappers.h"

namespace H265Enc::StandIn {
namespace {

constexpr int kSize = kMacroblockSize;

// Reads one sample to the left and above, and up to 16 beyond the right side, so the plane needs
// readable samples outside its edges for the outer macroblocks.
IntraRefSamples NeighboursOf(const LumaPlane& frame, int x, int y) {
  IntraRefSamples refs;
  // Entry 0 is the corner, entries 1 to 32 run along the row above, and 33 to 64 go down the left
  // side.
  std::copy_n(frame.At(x - 1, y - 1), 2 * kSize + 1, refs.samples);
  // The samples below the macroblock's left neighbour are seldom coded before it.
  for (int i = 0; i < 2 * kSize; ++i) refs.samples[2 * kSize + 1 + i] = *frame.At(x - 1, y + std::min(i, kSize - 1));
  return refs;
}

void Predict(const IntraRefSamples& refs, int mode, uint8_t* prediction) {
  if (mode == kIntraPlanar) return Kernels().IntraPlanar8u(refs, prediction, kSize, kSize);
  if (mode == kIntraDc) return IntraDc8u(refs, prediction, kSize, kSize, /*edgeFilter=*/true);
  Kernels().IntraAngle8u(mode, refs, prediction, kSize, kSize);
}

}  // namespace

uint16_t EstimateIntraCost(const LumaPlane& frame, int column, int row) {
  const int x = column * kSize, y = row * kSize;
  const IntraRefSamples refs = NeighboursOf(frame, x, y);
  // Starting at the largest 16-bit value is what saturates the result: if all SATDs exceed 65535,
  // this value stays, and the cast below cannot wrap.
  int lowest = UINT16_MAX;
  for (const int mode : {kIntraPlanar, kIntraDc, kIntraHorizontal, kIntraDiagonal, kIntraVertical, kIntraLastAngular}) {
    alignas(64) uint8_t prediction[kSize * kSize];
    Predict(refs, mode, prediction);
    lowest = std::min(lowest, SatdBlock(frame.At(x, y), frame.Pitch(), prediction, kSize, kSize, kSize));
  }
  return static_cast<uint16_t>(lowest);
}

}  // namespace H265Enc::StandIn
