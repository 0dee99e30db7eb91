// Assembles the NAL units of an access unit: the parameter sets that are due, and each slice's header and substreams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "h265/src/encoder/coded_slice.h"
#include "h265/src/entropy/nal_writer.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/frame.h"

namespace H265Enc {

class AccessUnitWriter {
 public:
  // The records must outlive the writer.
  AccessUnitWriter(const H265VPS& vps, const H265SPS& sps, const H265PPS& pps, int ctuCount)
      : vps_(vps), sps_(sps), pps_(pps), ctuCount_(ctuCount) {}

  void PutParameterSets(NalWriter& out, const FramePosition& frame, bool firstOfStream);

  // Returns the bytes that the slice headers take.
  uint64_t PutSlices(NalWriter& out, const FramePosition& frame, std::span<const CodedSlice> slices);

 private:
  void Flush(NalWriter& out, NalUnitType type);

  const H265VPS& vps_;
  const H265SPS& sps_;
  const H265PPS& pps_;
  const int ctuCount_;
  H265Bitstream rbsp_;
  std::vector<uint32_t> entryPoints_;
};

}  // namespace H265Enc
