/*
 * Creates all the long-lived GPU objects of an encoder up front, so that a pass only has to bind,
 * queue and wait. The geometry sets the size of every picture and table, and the slot count sets
 * how many references can be held and searched. The result views are pointed at the shared memory
 * once, here, and stay valid as long as the resources live. On release, both halves are waited for
 * before anything is destroyed.
 */
#include "h265/src/analysis/kr_resources.h"

#include <tuple>

#include "gpu/program.h"
#include "h265/src/analysis/control_blocks.h"
#include "primitives/rounding.h"
#include "shared/os/trace.h"

namespace H265Enc {
namespace {

template <typename T>
std::vector<T> MakeForEachSlot(int slotCount, KrDevice& device, const GpuGeometry& geometry) {
  std::vector<T> made;
  made.reserve(slotCount);
  for (int slot = 0; slot < slotCount; ++slot) made.emplace_back(device, geometry);
  return made;
}

template <typename Element, typename Surface>
void Point(BlockTable<Element>& table, const SharedMemory<Surface>& shared) {
  // The view points to the allocated block and not into `shared`, so it stays valid when the
  // owning `SearchTables` is moved.
  table = {shared.memory.get(), shared.pitch};
}

void WriteControls(const KrResources& resources) {
  static constexpr TraceCallSite kSite{"H265Enc::AllocateKrResources", __LINE__, kTraceLevelApi};
  const GpuGeometry& geometry = resources.geometry;
  const auto write = [](KrGpuBuffer& buffer, std::span<const uint8_t> control) {
    CheckKr(buffer.WriteSurface(control.data(), nullptr, kKrWholeBuffer));
  };
  {
    const TraceTaskScope scope(kSite, "intraControl->WriteSurface0");
    write(*resources.intraControl, InitIntraControl(geometry.full));
  }
  const TraceTaskScope scope(kSite, "me2xControl->WriteSurface");
  // Both searches take the same kind of settings, each with the size of the surfaces it works on.
  write(*resources.meControl, InitMe2xControl(geometry.full));
  write(*resources.me2xControl, InitMe2xControl(geometry.half));
}

}  // namespace

// Both sizes are rounded up to whole macroblocks: 1280x720 stays as it is, but its half, 640x360,
// becomes 640x368. `half` is computed from `full`, which must therefore be declared first.
GpuGeometry::GpuGeometry(int width, int height)
    : full{AlignUp(width, kMacroblockSize), AlignUp(height, kMacroblockSize)},
      half{AlignUp(full.width / 2, kMacroblockSize), AlignUp(full.height / 2, kMacroblockSize)} {}

// Large blocks are counted on twice the half size, so that a partial row at the edge is kept. For
// 1280x720 this is 1280x736, which gives 23 rows of 32x32 blocks, where 720 would give only 22.
GpuExtent GpuGeometry::Grid(int size) const {
  const GpuExtent covered = size < kGpuLargeSizeCount ? GpuExtent{2 * half.width, 2 * half.height} : full;
  return {covered.width / kGpuBlocks[size].width, covered.height / kGpuBlocks[size].height};
}

SearchTables::SearchTables(KrDevice& device, const GpuGeometry& geometry) {
  for (int size = 0; size < kGpuBlockSizeCount; ++size) {
    const GpuExtent grid = geometry.Grid(size);
    // A large block has several distortions side by side, so its rows are that many times wider;
    // the vectors stay at one per block.
    const int perBlock = size < kGpuLargeSizeCount ? kRefinedDistortionStride : 1;
    distortions[size] = MakeSysMemSurface2D(device, {grid.width * perBlock, grid.height});
    vectors[size] = MakeSysMemSurface2D(device, grid);
    Point(results.distortions[size], distortions[size]);
    Point(results.vectors[size], vectors[size]);
  }
}

FrameHalf::FrameHalf(KrDevice& device, KrQueue& queue, const GpuGeometry& geometry, int slotCount)
    : picture(device, geometry),
      intraEstimates(MakeSysMemSurface2D(device, geometry.Squares(kMacroblockSize))),
      histograms4x4(CreateHistogramBuffer(device, geometry.Squares(4))),
      histograms8x8(CreateHistogramBuffer(device, geometry.Squares(8))),
      work(device, queue) {
  // Every reference index used in a list must be below `slotCount`, as `Analyse` looks the tables
  // up with `at`.
  for (auto& list : searches) list = MakeForEachSlot<SearchTables>(slotCount, device, geometry);
  Point(results.intraEstimates, intraEstimates);
  Point(results.histograms4x4, histograms4x4);
  Point(results.histograms8x8, histograms8x8);
}

// `DownSampleMB` is made twice, so frames and references each have a kernel object with its own
// arguments. The `refine` entries are in the order of the block sizes that index them.
GpuKernels::GpuKernels(KrDevice& device, KrProgram& program)
    : downSampleFrame(MakeKernel(device, program, "DownSampleMB")),
      downSampleReference(MakeKernel(device, program, "DownSampleMB")),
      meIntra(MakeKernel(device, program, "RawMeMB_P_Intra")),
      gradient(MakeKernel(device, program, "AnalyzeGradient2")),
      me(MakeKernel(device, program, "RawMeMB_P")),
      me2x(MakeKernel(device, program, "MeP32")),
      refine{MakeKernel(device, program, "RefineMeP32x32"), MakeKernel(device, program, "RefineMeP32x16"),
             MakeKernel(device, program, "RefineMeP16x32")} {}

// Members are built in the order of their declaration, which puts the device first and the program
// before the kernels. Destruction runs the other way, so the device outlives what it must destroy.
KrResources::KrResources(const GpuGeometry& frameGeometry, int slotCount)
    : geometry(frameGeometry),
      device(MakeKrDevice()),
      queue(MakeQueue(*device)),
      program(MakeProgram(*device, kGpuProgram, sizeof kGpuProgram)),
      references(MakeForEachSlot<GpuPicture>(slotCount, *device, geometry)),
      halves{FrameHalf(*device, queue, geometry, slotCount), FrameHalf(*device, queue, geometry, slotCount)},
      kernels(*device, *program),
      intraControl(MakeGpuBuffer(*device, kIntraControlSize)),
      meControl(MakeGpuBuffer(*device, kMe2xControlSize)),
      me2xControl(MakeGpuBuffer(*device, kMe2xControlSize)),
      slots(slotCount) {
  WriteControls(*this);
}

void FreeKrResources::operator()(KrResources* resources) const {
  // Nothing more can be done about a GPU that does not finish.
  for (FrameHalf& half : resources->halves) std::ignore = half.work.Wait();
  delete resources;
}

OwnedKrResources AllocateKrResources(int width, int height, int dpbSize) {
  // One slot more than the DPB holds. A DPB of 7 gives 8 slots, which just fits `kMaxGpuSlots`; a
  // DPB of 8 would need 9 and is refused.
  const int slotCount = dpbSize + 1;
  if (slotCount > kMaxGpuSlots) throw KrRuntimeError();
  // If the constructor throws, the members already built clean up after themselves.
  // `FreeKrResources` does not run then, and no kernel has been queued that it would have to wait
  // for.
  return OwnedKrResources(new KrResources(GpuGeometry(width, height), slotCount));
}

}  // namespace H265Enc
