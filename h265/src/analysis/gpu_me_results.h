// What the GPU pre-analysis has found out about one frame, as the CTU coders read it. The tables lie in system memory
// that the GPU writes; they do not change while the frame is coded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gpu/result_formats.h"
#include "h265/src/picture/motion_vector.h"

namespace H265Enc {

// The most references that a list can have results for.
inline constexpr int kMaxGpuSlots = 8;

// One element per block, in rows `pitch` bytes apart.
template <typename Element>
struct BlockTable {
  const Element& At(int column, int row) const {
    return reinterpret_cast<const Element*>(memory + static_cast<ptrdiff_t>(row) * pitch)[column];
  }

  const std::byte* memory = nullptr;
  uint32_t pitch = 0;
};

// The search of one reference, by block size. Distortions are SATDs, without the cost of the vector.
struct GpuReferenceResults {
  std::array<BlockTable<MotionVector>, kGpuBlockSizeCount> vectors;
  // A block of the large sizes has `kRefinedDistortionStride` elements, any other has one.
  std::array<BlockTable<int32_t>, kGpuBlockSizeCount> distortions;
};

struct GpuMeResults {
  // By list and reference index. A picture that is in both lists has one set of results.
  std::array<std::array<const GpuReferenceResults*, kMaxGpuSlots>, kNumRefLists> references{};
  BlockTable<IntraEstimate> intraEstimates;  // by 16x16 block; not for I frames
  BlockTable<GradientHistogram> histograms4x4;
  BlockTable<GradientHistogram> histograms8x8;
};

}  // namespace H265Enc
