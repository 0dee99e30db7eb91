// The CTU on which an in-loop filter step works, and what surrounds it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "h265/src/params/encoder_params.h"
#include "h265/src/picture/frame.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

struct FilterSite {
  static constexpr int kNoCtu = -1;

  const H265EncoderParams& params;
  const H265Frame& source;  // the input samples and the reference lists
  H265Frame& reconstruction;
  std::span<const uint16_t> ctuSliceIndex;  // by CTU address
  const H265Slice& slice;
  int row;
  int column;

  int Address() const { return row * params.ctuColumns + column; }
  int LeftAddress() const { return column > 0 ? Address() - 1 : kNoCtu; }
  int AboveAddress() const { return row > 0 ? Address() - params.ctuColumns : kNoCtu; }

  // In luma samples, clipped to the picture.
  int X() const { return column * params.ctuSize; }
  int Y() const { return row * params.ctuSize; }
  int Width() const { return std::min(params.ctuSize, params.width - X()); }
  int Height() const { return std::min(params.ctuSize, params.height - Y()); }

  // `neighbour` is the address of the CTU left of or above `ctu`, or `kNoCtu`.
  bool SharesSlice(int ctu, int neighbour) const {
    return neighbour != kNoCtu && ctuSliceIndex[ctu] == ctuSliceIndex[neighbour];
  }
  bool MayFilterAcross(int ctu, int neighbour) const {
    return slice.loopFilterAcrossSlices ? neighbour != kNoCtu : SharesSlice(ctu, neighbour);
  }
};

}  // namespace H265Enc
