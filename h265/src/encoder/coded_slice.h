// A slice together with the substreams that its CTUs are written to.
#pragma once

#include <vector>

#include "h265/src/entropy/bitstream.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// On cache lines of its own, because neighbouring substreams are written by different threads.
struct alignas(64) Substream : H265Bitstream {};

struct CodedSlice {
  H265Slice header;
  std::vector<Substream> substreams;  // with wavefronts one for each CTU row that the slice touches, else one
};

}  // namespace H265Enc
