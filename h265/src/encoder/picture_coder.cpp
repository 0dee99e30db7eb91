/*
 * Codes a picture by running the same loop on each worker: claim a row or a CTU from the
 * wavefront, code it, write it, then publish it. The constructor fixes the slices' address ranges
 * and substream counts once, and each CodePicture call refills headers and QPs. Contexts pass
 * between rows through `wppContexts_`, which a row saves before Finish lets the row below read
 * them. Deblocking happens per CTU or in a second pass, and SAO is applied after both.
 */
#include "h265/src/encoder/picture_coder.h"

#include <algorithm>
#include <utility>

#include "h265/src/filter/deblocking.h"
#include "h265/src/filter/sao_estimator.h"
#include "h265/src/filter/sao_syntax.h"
#include "h265/src/picture/slice_setup.h"
#include "shared/os/trace.h"

namespace H265Enc {
namespace {

// The column after which a row's contexts are kept for the row below (H.265 9.3.2.2).
constexpr int kWppSyncColumn = 1;

int CabacInitType(SliceType type) { return static_cast<int>(SliceType::kI) - static_cast<int>(type); }

}  // namespace

PictureCoder::PictureCoder(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps,
                           WorkerRegion& region)
    : params_(params),
      region_(region),
      wavefront_(params.ctuRows, params.ctuColumns),
      coders_(params, sps, pps),
      slices_(params.numSlices),
      wppContexts_(params.ctuRows),
      saoFilter_(params),
      ctuSliceIndex_(params.ctuCount),
      ctuQp_(params.ctuCount),
      splitStats_(params.ctuCount),
      saoParams_(params.ctuCount) {
  picture_.ctuQp = ctuQp_;
  picture_.splitStats = splitStats_;
  LayOutSlices();
}

void PictureCoder::UseGpuResults(const GpuMeResults& results, std::function<void()> lookAhead) {
  picture_.gpuResults = &results;
  lookAhead_ = std::move(lookAhead);
}

std::span<const CodedSlice> PictureCoder::CodePicture(const H265Frame& source, const H265Slice& shared,
                                                      H265Frame& reconstruction) {
  picture_.source = &source;
  picture_.reconstruction = &reconstruction;
  PrepareSlices(shared);
  RunOnWorkers(params_.rowMode ? &PictureCoder::EncodeRowThread : &PictureCoder::EncodeThread);
  if (!shared.deblockingDisabled && DeblocksInOwnPass()) RunOnWorkers(&PictureCoder::DeblockThread);
  if (shared.saoLuma) saoFilter_.ApplySao(reconstruction, saoParams_);
  return slices_;
}

void PictureCoder::LayOutSlices() {
  const std::vector<int> boundaries = SliceBoundaries(params_);
  for (int index = 0; index < params_.numSlices; ++index) {
    const int first = boundaries[index], last = boundaries[index + 1] - 1;
    CodedSlice& slice = slices_[index];
    slice.header.firstCtuAddr = first;
    slice.header.lastCtuAddr = last;
    // With WPP there is one substream per CTU row that the slice touches, even partly. With 10
    // columns, a slice of CTUs 15 to 34 touches rows 1 to 3: 34 / 10 - 15 / 10 + 1 = 3.
    slice.substreams.resize(params_.wpp ? last / params_.ctuColumns - first / params_.ctuColumns + 1 : 1);
    std::fill_n(ctuSliceIndex_.begin() + first, last - first + 1, static_cast<uint16_t>(index));
  }
}

void PictureCoder::PrepareSlices(const H265Slice& shared) {
  for (CodedSlice& slice : slices_) {
    // The address range was set once by LayOutSlices and is carried over, because `shared` knows
    // nothing of the single slice.
    H265Slice header = shared;
    header.firstCtuAddr = slice.header.firstCtuAddr;
    header.lastCtuAddr = slice.header.lastCtuAddr;
    slice.header = header;
  }
  std::ranges::fill(ctuQp_, static_cast<int8_t>(shared.qp));
}

void PictureCoder::RunOnWorkers(void (PictureCoder::*body)(int worker)) {
  wavefront_.Reset();
  region_.Run(params_.numThreads, [this, body](int worker) {
    try {
      // The exchange empties the member before the call, so the function runs once even if it
      // throws, and a following deblocking pass skips it. Other workers never read the member,
      // since the index is tested first.
      if (worker == 0 && lookAhead_) std::exchange(lookAhead_, nullptr)();
      (this->*body)(worker);
    } catch (...) {
      // The CTU this worker leaves behind will never be finished. Without the stop, workers
      // waiting for it would poll forever and the region could not close.
      wavefront_.Stop();
      throw;
    }
  });
}

void PictureCoder::EncodeRowThread(int worker) {
  while (const std::optional<int> row = wavefront_.ClaimRow()) {
    for (CtuPosition ctu{*row, 0}; ctu.column < params_.ctuColumns; ++ctu.column) {
      // Rows are claimed from the top down, so the row awaited here already belongs to a worker
      // and the wait ends. False means the pass was stopped.
      if (!wavefront_.AwaitNeighbours(ctu, SliceOf(ctu).header.firstCtuAddr)) return;
      EncodeCtu(worker, ctu);
    }
  }
}

void PictureCoder::EncodeThread(int worker) {
  while (const std::optional<CtuPosition> ctu = wavefront_.ClaimCtu()) {
    ZVX_TRACE_SCOPE(kTraceLevelDetail, "EncodeThread");
    EncodeCtu(worker, *ctu);
  }
}

void PictureCoder::DeblockThread(int /*worker*/) {
  // No waiting for neighbours is needed: this pass starts after the coding pass has returned, when
  // all CTUs are coded.
  while (const std::optional<int> row = wavefront_.ClaimRow()) {
    for (int column = 0; column < params_.ctuColumns; ++column) DeblockCtu(FilterSiteOf({*row, column}));
  }
}

// The order of steps is fixed by the syntax and by the neighbours. SAO parameters precede the
// coding quadtree in the CTU's bits, so filtering sits between deciding and writing. Finish comes
// last, because the row below may read the samples and saved contexts as soon as it is called.
void PictureCoder::EncodeCtu(int worker, CtuPosition ctu) {
  const int address = Address(ctu);
  auto& [slice, substreams] = SliceOf(ctu);
  // Substreams count from the slice's first row: in a slice that starts at CTU 15 of a 10-column
  // picture, row 2 writes to substream 1.
  H265Bitstream& writer = substreams[params_.wpp ? ctu.row - slice.firstCtuAddr / params_.ctuColumns : 0];
  if (address == slice.firstCtuAddr || (params_.wpp && ctu.column == 0)) StartSubstream(writer, slice, ctu);

  H265CtuCoder& coder = coders_[worker];
  coder.CodeCtu(picture_, slice, address, writer.contexts);
  if (!slice.deblockingDisabled && !DeblocksInOwnPass()) FilterCtu(writer, ctu);
  coder.PutCodingQuadtree(writer);

  EndCtu(writer, slice, ctu);
  wavefront_.Finish(ctu);
}

void PictureCoder::StartSubstream(H265Bitstream& writer, const H265Slice& slice, CtuPosition ctu) const {
  writer.Reset();
  writer.StartCabac();
  // A row inherits only if the second CTU of the row above lies in the same slice. With 10 columns
  // and a slice from CTU 15, row 2 would need CTU 11 and initialises afresh, while row 3 needs CTU
  // 21 and inherits. In row 0 the address is negative, so the test fails there too.
  const bool inherits = ctu.column == 0 && params_.ctuColumns > kWppSyncColumn &&
                        Address({ctu.row - 1, kWppSyncColumn}) >= slice.firstCtuAddr;
  if (inherits) {
    // Already saved by then: a CTU in column 0 is not started before column 1 of the row above is
    // finished.
    writer.LoadWppContexts(wppContexts_[ctu.row - 1]);
  } else {
    InitCabacContexts(writer.contexts, CabacInitType(slice.type), slice.qp);
  }
}

// Deblocks the CTU, then decides and writes its SAO parameters. They are applied once the picture is complete.
void PictureCoder::FilterCtu(H265Bitstream& writer, CtuPosition ctu) {
  const FilterSite site = FilterSiteOf(ctu);
  DeblockCtu(site);
  if (!site.slice.saoLuma) return;

  SaoCtuParams& sao = saoParams_[site.Address()];
  const SaoMergeCandidates candidates = GetMergeCandidates(site, saoParams_);
  EstimateSao(site, writer.contexts, sao);
  PutSao(writer, sao, candidates);
  // Resolved only after writing, so PutSao sees the parameters as estimated, while later CTUs find
  // the resolved ones when they look for candidates.
  ResolveCtuParams(sao, candidates);
}

FilterSite PictureCoder::FilterSiteOf(CtuPosition ctu) {
  return {params_, *picture_.source, *picture_.reconstruction, ctuSliceIndex_, SliceOf(ctu).header,
          ctu.row, ctu.column};
}

void PictureCoder::EndCtu(H265Bitstream& writer, const H265Slice& slice, CtuPosition ctu) {
  if (params_.wpp && ctu.column == kWppSyncColumn) writer.SaveWppContexts(wppContexts_[ctu.row]);

  const bool endsSlice = Address(ctu) == slice.lastCtuAddr;
  // A slice that ends at the row's end sends only the slice flag as 1, not the subset bit as well.
  // In a slice of CTUs 15 to 34 with 10 columns, CTUs 19 and 29 end subsets and CTU 34 ends the
  // slice.
  const bool endsSubset = !endsSlice && params_.wpp && ctu.column == params_.ctuColumns - 1;
  writer.EncodeBin(kCtxTerminate, endsSlice);          // end_of_slice_segment_flag
  if (endsSubset) writer.EncodeBin(kCtxTerminate, 1);  // end_of_subset_one_bit
  if (endsSlice || endsSubset) {
    writer.FinishCabac();
    writer.ByteAlign();
  }
}

}  // namespace H265Enc
