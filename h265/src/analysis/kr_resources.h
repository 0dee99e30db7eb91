// Everything that one encoder keeps on the GPU, and the memory through which the results come back. One thread uses it
// at a time; the CTU coders only read the current half's results.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "h265/src/analysis/gpu_me_results.h"
#include "h265/src/analysis/kernel_calls.h"
#include "h265/src/analysis/ref_match_data.h"

namespace H265Enc {

// The sizes of the surfaces, in whole macroblocks.
struct GpuGeometry {
  GpuGeometry(int width, int height);

  // The columns and rows of a `GpuBlockSize`'s blocks.
  GpuExtent Grid(int size) const;
  GpuExtent Squares(int side) const { return {full.width / side, full.height / side}; }

  GpuExtent full;
  GpuExtent half;
};

struct GpuPicture {
  GpuPicture(KrDevice& device, const GpuGeometry& geometry)
      : full(MakeGpuSurface2D(device, geometry.full)), half(MakeGpuSurface2D(device, geometry.half)) {}

  KrOwned<KrGpuSurface2D> full;
  KrOwned<KrGpuSurface2D> half;
};

// Where the search of one reference is written, by block size.
struct SearchTables {
  SearchTables(KrDevice& device, const GpuGeometry& geometry);

  std::array<SharedSurface, kGpuBlockSizeCount> distortions;
  std::array<SharedSurface, kGpuBlockSizeCount> vectors;
  GpuReferenceResults results;
  std::optional<int64_t> searchedReference;  // its GPU coding index, when the tables belong to the half's frame
};

// One frame's share of the resources. There are two, so that the GPU can work on the next frame while one is coded.
struct FrameHalf {
  FrameHalf(KrDevice& device, KrQueue& queue, const GpuGeometry& geometry, int slotCount);

  GpuPicture picture;
  SharedSurface intraEstimates;
  SharedBuffer histograms4x4;
  SharedBuffer histograms8x8;
  std::array<std::vector<SearchTables>, kNumRefLists> searches;  // by list and reference index
  GpuMeResults results;
  QueuedWork work;

  std::optional<int64_t> uploadedFrame;  // its display index
  bool readyForSearch = false;           // down-sampled, and with intra estimates
};

struct GpuKernels {
  GpuKernels(KrDevice& device, KrProgram& program);

  KrOwned<KrKernel> downSampleFrame;
  KrOwned<KrKernel> downSampleReference;
  KrOwned<KrKernel> meIntra;
  KrOwned<KrKernel> gradient;
  KrOwned<KrKernel> me;
  KrOwned<KrKernel> me2x;
  std::array<KrOwned<KrKernel>, kGpuLargeSizeCount> refine;
};

struct KrResources {
  KrResources(const GpuGeometry& frameGeometry, int slotCount);

  FrameHalf& Current() { return halves[current]; }
  FrameHalf& Next() { return halves[current ^ 1]; }
  void SwapHalves() { current ^= 1; }

  const GpuGeometry geometry;
  const OwnedKrDevice device;
  KrQueue& queue;
  const KrOwned<KrProgram> program;
  const std::vector<GpuPicture> references;  // by slot
  std::array<FrameHalf, 2> halves;
  const GpuKernels kernels;
  const KrOwned<KrGpuBuffer> intraControl;
  const KrOwned<KrGpuBuffer> meControl;
  const KrOwned<KrGpuBuffer> me2xControl;
  H265RefMatchData slots;
  int current = 1;
};

// Waits for the queued work before its memory goes.
struct FreeKrResources {
  void operator()(KrResources* resources) const;
};

using OwnedKrResources = std::unique_ptr<KrResources, FreeKrResources>;

// Throws KrRuntimeError, as it does when there is no runtime, or std::bad_alloc; nothing is left behind then.
OwnedKrResources AllocateKrResources(int width, int height, int dpbSize);

}  // namespace H265Enc
