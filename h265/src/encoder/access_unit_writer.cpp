#include "h265/src/encoder/access_unit_writer.h"

#include "h265/src/entropy/parameter_set_syntax.h"
#include "h265/src/entropy/slice_header_syntax.h"

namespace H265Enc {
namespace {

NalUnitType SliceNalUnitType(const FramePosition& frame) {
  if (frame.idr) return NalUnitType::kIdrWRadl;
  if (frame.poc >= 0) return NalUnitType::kTrailR;
  return frame.IsB() && !frame.leadingRef ? NalUnitType::kRadlN : NalUnitType::kRadlR;
}

}  // namespace

void AccessUnitWriter::PutParameterSets(NalWriter& out, const FramePosition& frame, bool firstOfStream) {
  rbsp_.Reset();  // of what a frame that failed may have left
  if (firstOfStream) {
    PutVPS(rbsp_, vps_);
    Flush(out, NalUnitType::kVps);
  }
  if (frame.idr) {
    PutSPS(rbsp_, sps_);
    Flush(out, NalUnitType::kSps);
    PutPPS(rbsp_, pps_);
    Flush(out, NalUnitType::kPps);
  }
}

uint64_t AccessUnitWriter::PutSlices(NalWriter& out, const FramePosition& frame, std::span<const CodedSlice> slices) {
  uint64_t headerBytes = 0;
  for (const auto& [header, substreams] : slices) {
    // The header and every substream end in a byte that is not 0, so each substream is escaped independently.
    entryPoints_.clear();
    for (const Substream& substream : std::span(substreams).first(substreams.size() - 1)) {
      entryPoints_.push_back(static_cast<uint32_t>(EscapedSize(substream.Bytes())));
    }
    PutSliceHeader(rbsp_, sps_, pps_, ctuCount_, header, entryPoints_);
    headerBytes += rbsp_.Bytes().size();
    for (const Substream& substream : substreams) rbsp_.PutBytes(substream.Bytes());
    Flush(out, SliceNalUnitType(frame));
  }
  return headerBytes;
}

void AccessUnitWriter::Flush(NalWriter& out, NalUnitType type) {
  out.PutNalUnit(type, rbsp_.Bytes());
  rbsp_.Reset();
}

}  // namespace H265Enc
