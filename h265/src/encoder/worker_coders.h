// The CTU coders of all workers. Together they make a block that is large enough for huge pages.
#pragma once

#include <memory>
#include <type_traits>

#include "h265/src/ctu/ctu_coder.h"
#include "primitives/memory.h"
#include "primitives/zeroed_block.h"

namespace H265Enc {

class WorkerCoders {
 public:
  // The three records must outlive the coders. Throws std::bad_alloc.
  WorkerCoders(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps)
      : block_(params.numThreads * sizeof(H265CtuCoder)) {
    for (int worker = 0; worker < params.numThreads; ++worker) std::construct_at(First() + worker, params, sps, pps);
  }

  H265CtuCoder& operator[](int worker) { return First()[worker]; }

 private:
  static_assert(std::is_trivially_destructible_v<H265CtuCoder>);
  static_assert(alignof(H265CtuCoder) == OPX_BLOCK_ALIGNMENT, "no two workers share a cache line");

  H265CtuCoder* First() { return static_cast<H265CtuCoder*>(block_.Start()); }

  ZeroedBlock block_;
};

}  // namespace H265Enc
