// One pass over a picture: codes its CTUs on the region's workers into the slices' substreams, and filters the
// reconstruction. The result does not depend on which worker codes which CTU.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "h265/src/encoder/coded_slice.h"
#include "h265/src/encoder/wavefront.h"
#include "h265/src/encoder/worker_coders.h"
#include "h265/src/encoder/worker_region.h"
#include "h265/src/filter/sao_filter.h"

namespace H265Enc {

class PictureCoder {
 public:
  // The arguments must outlive the coder.
  PictureCoder(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps, WorkerRegion& region);

  // Has the passes over the next picture follow `results`. In the first of them the calling thread runs `lookAhead`
  // while the other workers start; when it throws, the pass ends.
  void UseGpuResults(const GpuMeResults& results, std::function<void()> lookAhead);

  // `shared` is what all slices have in common. The result is valid until the next call.
  std::span<const CodedSlice> CodePicture(const H265Frame& source, const H265Slice& shared, H265Frame& reconstruction);

 private:
  void LayOutSlices();
  void PrepareSlices(const H265Slice& shared);
  void RunOnWorkers(void (PictureCoder::*body)(int worker));

  // The workers' bodies.
  void EncodeRowThread(int worker);
  void EncodeThread(int worker);
  void DeblockThread(int worker);

  void EncodeCtu(int worker, CtuPosition ctu);
  void StartSubstream(H265Bitstream& writer, const H265Slice& slice, CtuPosition ctu) const;
  void FilterCtu(H265Bitstream& writer, CtuPosition ctu);
  void EndCtu(H265Bitstream& writer, const H265Slice& slice, CtuPosition ctu);

  int Address(CtuPosition ctu) const { return ctu.row * params_.ctuColumns + ctu.column; }
  CodedSlice& SliceOf(CtuPosition ctu) { return slices_[ctuSliceIndex_[Address(ctu)]]; }
  FilterSite FilterSiteOf(CtuPosition ctu);

  // A CTU is deblocked as soon as it is coded, unless it may be ahead of its neighbours in an earlier slice. Only
  // pictures of one slice have SAO, which needs the deblocked CTU at once.
  bool DeblocksInOwnPass() const { return params_.numThreads > 1 && params_.numSlices > 1; }

  const H265EncoderParams& params_;
  WorkerRegion& region_;
  Wavefront wavefront_;
  WorkerCoders coders_;
  std::vector<CodedSlice> slices_;
  std::vector<CabacContexts> wppContexts_;  // by CTU row: the state after its second CTU
  SaoFilter saoFilter_;

  // By CTU address.
  std::vector<uint16_t> ctuSliceIndex_;
  std::vector<int8_t> ctuQp_;
  std::vector<CtuSplitStats> splitStats_;
  AlignedBuffer<SaoCtuParams> saoParams_;  // off until decided

  PictureCoding picture_;
  std::function<void()> lookAhead_;  // empty once it has run
};

}  // namespace H265Enc
