/*
 * Holds the code of the GPU program's kernels and finds it by name. A kernel reads its launch's
 * arguments through an `ArgumentReader`, in the order in which they are numbered, and then writes
 * its results into the frames, tables or buffers that they name. `MeP32` searches half-size frames
 * and leaves vectors for the large blocks in full-size units, the form in which `RefineMeP` takes
 * its vectors to measure the distortions around them.
 */
#include "gpu/runtime/kernels.h"

#include <utility>

#include "gpu/program.h"
#include "gpu/runtime/intra_estimate.h"
#include "gpu/runtime/macroblock_search.h"
#include "gpu/runtime/surfaces.h"
#include "h265/kernels/distortion/gradient.h"

namespace H265Enc::StandIn {
namespace {

// Hands out a launch's arguments in order.
class ArgumentReader {
 public:
  // Keeps a reference and an iterator into the launch, which must outlive the reader.
  explicit ArgumentReader(const Launch& launch) : objects_(launch.objects), next_(launch.arguments.begin()) {}

  uint32_t Number() { return static_cast<uint32_t>(Take(sizeof(uint32_t))); }
  LumaPlane& Frame() { return Next<GpuSurface2D>().luma; }
  const SysMemSurface2D& Table() { return Next<SysMemSurface2D>(); }

  // Reads consecutive arguments, so the tables of one kind must be bound next to each other, in
  // the order of the block sizes.
  template <size_t kCount>
  std::array<const SysMemSurface2D*, kCount> Tables() {
    std::array<const SysMemSurface2D*, kCount> tables;
    for (const SysMemSurface2D*& table : tables) table = &Table();
    return tables;
  }

  uint16_t* Histograms(GpuExtent frame, int blockSize) {
    const std::span<std::byte> memory = Next<SysMemBuffer>().memory;
    // One histogram of 80 bytes for each block: a 1920x1088 frame has 240 * 136 = 32640 blocks of
    // 8x8, which need 2611200 bytes.
    const int count = (frame.width / blockSize) * (frame.height / blockSize);
    Require(std::cmp_greater_equal(memory.size() / sizeof(GradientHistogram), count));
    return reinterpret_cast<uint16_t*>(memory.data());
  }

  // Its settings are those of a GPU's search hardware, and mean nothing here.
  void SkipControl(size_t size) { Require(Next<GpuBuffer>().bytes.size() == size); }
  // Still looks the index up, so an argument of another type is not passed over unnoticed.
  void SkipSearchIndex() { Next<SearchIndex>(); }

  FramePair SearchedFrames() {
    const SearchIndex& index = Next<SearchIndex>();
    // The pair refers to the surfaces' own planes, so both surfaces must stay alive while it is
    // used.
    return {objects_.Find<GpuSurface2D>(index.frame).luma, objects_.Find<GpuSurface2D>(index.reference).luma};
  }

 private:
  uint64_t Take(size_t size) {
    // The size tells a 4-byte number from an 8-byte surface index, which catches arguments bound
    // in the wrong order when their sizes differ.
    Require(next_->size == size);
    return next_++->value;
  }

  template <typename T>
  T& Next() {
    return objects_.Find<T>(KrSurfaceIndex{Take(sizeof(KrSurfaceIndex))});
  }

  const ObjectTable& objects_;
  Arguments::const_iterator next_;
};

// Runs the threads one after another in raster order. A kernel called this way needs no locking
// between its threads.
template <typename Thread>
void ForEachThread(const Launch& launch, Thread thread) {
  for (int row = 0; row < launch.threads.height; ++row) {
    for (int column = 0; column < launch.threads.width; ++column) thread(column, row);
  }
}

void DownSampleMB(const Launch& launch) {
  ArgumentReader arguments(launch);
  // The full-size source is the first argument and the half-size destination the second; this
  // statement must stay ahead of the next.
  const LumaPlane& full = arguments.Frame();
  arguments.Frame().DownSampleFrom(full);
}

// In the generic form, because the vector forms round a few angles differently and streams must not depend on the
// processor.
void AnalyzeGradient2(const Launch& launch) {
  ArgumentReader arguments(launch);
  const LumaPlane& frame = arguments.Frame();
  const GpuExtent size = frame.Size();
  // The 4x4 histograms are bound before the 8x8 ones. The two buffers differ in size but not in
  // type, so a swap shows up only in the smaller one's capacity check.
  uint16_t* const histograms4x4 = arguments.Histograms(size, 4);
  uint16_t* const histograms8x8 = arguments.Histograms(size, 8);
  // The width is also an argument, and has to agree with the frame's. The whole plane is analysed
  // in one call, whatever the launch's thread count is.
  Require(std::cmp_equal(arguments.Number(), size.width));
  Gradient::AnalyzePlane({frame.At(0, 0), frame.Pitch(), size.width, size.height}, Gradient::AnalyzeBlock,
                         Gradient::MergeHistograms, histograms4x4, histograms8x8);
}

void RawMeMB_P_Intra(const Launch& launch) {
  ArgumentReader arguments(launch);
  arguments.SkipControl(kIntraControlSize);
  arguments.SkipSearchIndex();
  const LumaPlane& frame = arguments.Frame();
  const SysMemSurface2D& estimates = arguments.Table();
  ForEachThread(launch, [&](int column, int row) {
    // A thread's position is its macroblock's position in the table. The unused half is written as
    // 0, which keeps the output fully defined.
    estimates.At<IntraEstimate>(column, row) = {EstimateIntraCost(frame, column, row), 0};
  });
}

void RawMeMB_P(const Launch& launch) {
  // Six sizes, from 16x16 down to 4x8.
  constexpr size_t kSizes = kGpuBlockSizeCount - kGpuLargeSizeCount;
  ArgumentReader arguments(launch);
  arguments.SkipControl(kMe2xControlSize);
  const FramePair frames = arguments.SearchedFrames();
  // All distortion tables come before all vector tables, so these two statements cannot be
  // swapped.
  const auto distortions = arguments.Tables<kSizes>();
  const auto vectors = arguments.Tables<kSizes>();
  SearchMacroblocks(frames, launch.threads, kGpu4x8, [&](int size, int column, int row, const Match& match) {
    // Sizes are numbered from the large ones, so 16x16 lands in table 0 and 4x8 in table 5.
    distortions[size - kGpu16x16]->At<int32_t>(column, row) = match.distortion;
    vectors[size - kGpu16x16]->At<Vector>(column, row) = match.vector;
  });
}

// The frames have half the size, so the three largest blocks of a macroblock are the large sizes.
void MeP32(const Launch& launch) {
  ArgumentReader arguments(launch);
  arguments.SkipControl(kMe2xControlSize);
  const FramePair frames = arguments.SearchedFrames();
  // Table 0 takes the half-size 16x16 block, which stands for 32x32. Tables 1 and 2 likewise take
  // 16x8 for 32x16 and 8x16 for 16x32.
  const auto vectors = arguments.Tables<kGpuLargeSizeCount>();
  SearchMacroblocks(frames, launch.threads, kGpu8x16, [&](int size, int column, int row, const Match& match) {
    // Moving a vector by itself doubles it, which converts it to full-size units: (3, -5) becomes
    // (6, -10). The distortion is dropped, as it was measured on half-size frames.
    vectors[size - kGpu16x16]->At<Vector>(column, row) = match.vector.Moved(match.vector.x, match.vector.y);
  });
}

// One thread handles one block of `kSize`, not a macroblock, so the thread space must be counted
// in such blocks.
template <GpuBlockSize kSize>
void RefineMeP(const Launch& launch) {
  ArgumentReader arguments(launch);
  const SysMemSurface2D& distortions = arguments.Table();
  const SysMemSurface2D& vectors = arguments.Table();
  // The braces guarantee evaluation from left to right: the current frame is read first, then its
  // reference.
  const FramePair frames{arguments.Frame(), arguments.Frame()};
  ForEachThread(launch, [&](int column, int row) {
    constexpr GpuExtent kBlock = kGpuBlocks[kSize];
    // For 32x16, the thread at column 2 and row 1 works at (64, 16).
    const Block block{column * kBlock.width, row * kBlock.height, kBlock.width, kBlock.height};
    const Vector vector = vectors.At<Vector>(column, row);
    // An element spans 16 numbers, of which the first nine are written. The centre is at 3 * 1 + 0
    // + 1 = 4, and the corners (-1, -1) and (1, 1) are at 0 and 8.
    auto& around = distortions.At<std::array<int32_t, kRefinedDistortionStride>>(column, row);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) around[RefinedPosition(dx, dy)] = frames.Satd(block, vector.Moved(dx, dy));
    }
  });
}

// The names must match those in `kGpuProgram`, since a kernel is created only if it is both listed
// there and found here.
constexpr std::pair<std::string_view, KernelCode*> kKernels[] = {{"DownSampleMB", DownSampleMB},
                                                                 {"AnalyzeGradient2", AnalyzeGradient2},
                                                                 {"RawMeMB_P_Intra", RawMeMB_P_Intra},
                                                                 {"RawMeMB_P", RawMeMB_P},
                                                                 {"MeP32", MeP32},
                                                                 {"RefineMeP32x32", RefineMeP<kGpu32x32>},
                                                                 {"RefineMeP32x16", RefineMeP<kGpu32x16>},
                                                                 {"RefineMeP16x32", RefineMeP<kGpu16x32>}};

}  // namespace

// Compares whole names and gives null for an unknown one, which `CreateKernelByName` relies on to
// refuse it.
KernelCode* FindKernelCode(std::string_view name) {
  for (const auto& [known, code] : kKernels) {
    if (known == name) return code;
  }
  return nullptr;
}

}  // namespace H265Enc::StandIn
