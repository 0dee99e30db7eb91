/*
 * Queues the uploads, down-sampling and searches of one frame, skipping whatever the half's marks
 * show as queued already. Both entry points run the same `Pass::Analyse`; they differ in the half,
 * the trace labels and the way a reference gets its slot. If the first pass guessed the frame
 * correctly, the second finds the marks in place and adds only the searches that were left out. If
 * the guess was wrong, the display index differs and everything is queued again. Only the second
 * pass waits, so the results may be read only after it returns.
 */
#include "h265/src/analysis/gpu_passes.h"

#include "shared/os/trace.h"

namespace H265Enc {
namespace {

// The names under which a pass and its steps are traced.
struct PassLabels {
  TraceCallSite site;
  const char* copyFrame;
  const char* downSampleFrame;
  const char* reference;
  const char* me;
  const char* me2x;
  // Indexed by block size, so the order must match that of `GpuKernels::refine`.
  std::array<const char*, kGpuLargeSizeCount> refine;
};

constexpr PassLabels kCurrLabels{
    {"H265Enc::RunGpuMeCurr", __LINE__, kTraceLevelApi},
    "CopyToGpuRawCur",
    "DSRaw2xCur",
    "RefCur",
    "RefLast_kernelMe",
    "RefLast_kernelMe2x",
    {"RefLast_kernelRefine32x32", "RefLast_kernelRefine32x16", "RefLast_kernelRefine16x32"}};

constexpr PassLabels kNextLabels{
    {"H265Enc::RunGpuMeNext", __LINE__, kTraceLevelApi},
    "CopyToGpuRawNext",
    "DSRaw2xNext",
    "RefNext",
    "RefNext_kernelMe",
    "RefNext_kernelMe2x",
    {"RefNext_kernelRefine32x32", "RefNext_kernelRefine32x16", "RefNext_kernelRefine16x32"}};

// Queues the work on one frame into one half. The half records each step once it is queued, so none is done twice, and
// none is trusted that was done for another frame or failed.
class Pass {
 public:
  Pass(KrResources& resources, FrameHalf& half, const H265EncoderParams& params, const PassLabels& labels)
      : resources_(resources), kernels_(resources.kernels), half_(half), params_(params), labels_(labels) {}

  // `slotOf` gives a reference's slot, or `kNoSlot` to leave it out.
  template <typename SlotOf>
  void Analyse(const H265Frame& frame, const H265Slice& slice, SlotOf slotOf) {
    // This must come before the other checks, because `UploadFrame` clears the marks that they
    // read.
    if (half_.uploadedFrame != frame.DisplayIndex()) UploadFrame(frame);
    if (slice.type != SliceType::kI && !half_.readyForSearch) PrepareForSearch();
    for (int list = 0; list < kNumRefLists; ++list) {
      for (int refIdx = 0; refIdx < slice.numRefIdx[list]; ++refIdx) {
        const TraceTaskScope scope(labels_.site, labels_.reference);
        // A twin is the index in list 0 of the same picture, and a negative value means that there
        // is none. If entry 0 of list 1 is also entry 1 of list 0, `twin` is 1 and both point to
        // the tables of `searches[0][1]`. List 0 is handled first, so such a search is normally
        // found done when list 1 gets to it.
        const int twin = list == 0 ? -1 : frame.refLists.list1ToList0[refIdx];
        SearchTables& tables = twin < 0 ? half_.searches[list].at(refIdx) : half_.searches[0].at(twin);
        // Set even if the search is then left out, so a pointer here does not mean that the tables
        // are filled.
        half_.results.references[list][refIdx] = &tables.results;

        const H265Frame& reference = *frame.refLists.list[list].frames[refIdx];
        if (tables.searchedReference == reference.gpuCodingIndex) continue;
        // Cleared first, so that if a call below throws, the half-written tables count as not
        // searched and a later pass fills them again.
        tables.searchedReference.reset();
        if (const int slot = slotOf(reference); slot != H265RefMatchData::kNoSlot) {
          Search(resources_.references[slot], tables);
          tables.searchedReference = reference.gpuCodingIndex;
        }
      }
    }
  }

  // Puts a picture into a slot, at full size and, for large blocks, at half size too. `AddFrame`
  // enters the POC before the upload is queued, so a failure in between would leave a slot with
  // the wrong content. The handler therefore empties all slots, and the references still needed
  // are uploaded again on demand.
  int UploadReference(const H265Frame& reference) try {
    const int slot = resources_.slots.AddFrame(reference.poc);
    Upload("CopyToGpuCurFwdRef", reference, resources_.references[slot]);
    DownSample("DSCurFwdRef", *kernels_.downSampleReference, resources_.references[slot]);
    return slot;
  } catch (...) {
    // The slot must not pass for the picture.
    resources_.slots.Clear();
    throw;
  }

 private:
  // Drops all marks before the picture is overwritten, since the old estimates and searches belong
  // to another frame. `uploadedFrame` is set last, so after an exception the half counts as
  // holding no frame.
  void UploadFrame(const H265Frame& frame) {
    half_.uploadedFrame.reset();
    half_.readyForSearch = false;
    for (auto& list : half_.searches) {
      for (SearchTables& tables : list) tables.searchedReference.reset();
    }
    Upload(labels_.copyFrame, frame, half_.picture);
    if (params_.intraCandidateSource == IntraCandidateSource::kGpu) {
      Run("RefLast_kernelGradient", *kernels_.gradient, kGpu8x8, *half_.picture.full, *half_.histograms4x4.surface,
          *half_.histograms8x8.surface, static_cast<uint32_t>(resources_.geometry.full.width));
    }
    half_.uploadedFrame = frame.DisplayIndex();
  }

  void PrepareForSearch() {
    DownSample(labels_.downSampleFrame, *kernels_.downSampleFrame, half_.picture);
    const GpuMeSurfaceIndex alone(*resources_.device, half_.picture.full.get(), nullptr);
    Run("RefLast_kernelMeIntra", *kernels_.meIntra, kGpu16x16, *resources_.intraControl, alone.Get(),
        *half_.picture.full, *half_.intraEstimates.surface);
    half_.readyForSearch = true;
  }

  // Sizes from 16x16 down are searched on the full-size pictures. The large sizes get their
  // vectors from the half-size pictures first, and then the refine kernels take those same tables
  // together with the full-size pictures. The queue works in order, so these steps must keep their
  // sequence.
  void Search(const GpuPicture& reference, const SearchTables& tables) {
    const std::span<const SharedSurface> distortions = tables.distortions, vectors = tables.vectors;
    const GpuMeSurfaceIndex fullPair(*resources_.device, half_.picture.full.get(), reference.full.get());
    Run(labels_.me, *kernels_.me, kGpu16x16, *resources_.meControl, fullPair.Get(), distortions.subspan(kGpu16x16),
        vectors.subspan(kGpu16x16));
    if (!HasLargeBlocks()) return;

    const GpuMeSurfaceIndex halfPair(*resources_.device, half_.picture.half.get(), reference.half.get());
    Run(labels_.me2x, *kernels_.me2x, kGpu32x32, *resources_.me2xControl, halfPair.Get(),
        vectors.first(kGpuLargeSizeCount));
    // With square partitions only 32x32 is refined; otherwise the loop goes on through 32x16 to
    // 16x32.
    const int lastSize = params_.partitionModes != PartitionModes::kSquare ? kGpu16x32 : kGpu32x32;
    for (int size = kGpu32x32; size <= lastSize; ++size) {
      Run(labels_.refine[size], *kernels_.refine[size], size, *distortions[size].surface, *vectors[size].surface,
          *half_.picture.full, *reference.full);
    }
  }

  void Upload(const char* label, const H265Frame& frame, const GpuPicture& picture) {
    const TraceTaskScope scope(labels_.site, label);
    // Only luma is copied. The frame's memory must stay until the half's work is done.
    half_.work.EnqueueCopyToGpu(*picture.full, frame.Luma().data, frame.Luma().pitch);
  }

  void DownSample(const char* label, KrKernel& kernel, const GpuPicture& picture) {
    if (HasLargeBlocks()) Run(label, kernel, kGpu16x16, *picture.full, *picture.half);
  }

  // With one thread for each block of that size.
  template <typename... Values>
  void Run(const char* label, KrKernel& kernel, int blockSize, Values&&... arguments) {
    const TraceTaskScope scope(labels_.site, label);
    SetKernelArgs(kernel, arguments...);
    half_.work.EnqueueKernel(kernel, resources_.geometry.Grid(blockSize));
  }

  // CTUs of one macroblock hold no larger blocks, so the half-size pictures and the tables of the
  // large sizes are then left unfilled.
  bool HasLargeBlocks() const { return params_.ctuSize > kMacroblockSize; }

  KrResources& resources_;
  const GpuKernels& kernels_;
  FrameHalf& half_;
  const H265EncoderParams& params_;
  const PassLabels& labels_;
};

}  // namespace

void RunGpuMeNext(KrResources& resources, const H265EncoderParams& params, const H265Frame& frame,
                  const H265Slice& slice) {
  const TraceTaskScope scope(kNextLabels.site, "RunGpuMeNext");
  Pass(resources, resources.Next(), params, kNextLabels).Analyse(frame, slice, [&](const H265Frame& reference) {
    // A missing reference is not uploaded here. Its tables stay unmarked, and `RunGpuMeCurr`
    // searches it later.
    return resources.slots.FindSlot(reference.poc);
  });
}

void RunGpuMeCurr(KrResources& resources, const H265EncoderParams& params, const H265Frame& frame,
                  const H265Slice& slice, H265FrameList& dpb) {
  const TraceTaskScope scope(kCurrLabels.site, "RunGpuMeCurr");
  // Slots are found by POC, which starts again at an IDR frame, so an old picture could otherwise
  // pass for a new one.
  if (frame.idr) resources.slots.Clear();
  resources.slots.Invalidate(dpb);

  Pass pass(resources, resources.Current(), params, kCurrLabels);
  pass.Analyse(frame, slice, [&](const H265Frame& reference) {
    const int slot = resources.slots.FindSlot(reference.poc);
    // The upload is queued before the search that reads the slot, because `Analyse` asks for the
    // slot first.
    return slot != H265RefMatchData::kNoSlot ? slot : pass.UploadReference(reference);
  });

  const TraceTaskScope waitScope(kCurrLabels.site, "WaitForLastKernelCur");
  // Covers the work that `RunGpuMeNext` queued into this half as well, since the half keeps the
  // event of its last piece.
  CheckKr(resources.Current().work.Wait());
}

}  // namespace H265Enc
