// The samples of a GPU surface, with the sampling rule of a GPU: coordinates outside it are clamped to its edges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gpu/result_formats.h"
#include "primitives/aligned_buffer.h"

namespace H265Enc::StandIn {

inline constexpr int kMaxBlockSize = 32;

struct Block {
  int x;
  int y;
  int width;
  int height;
};

class LumaPlane {
 public:
  // The height is even. Throws std::bad_alloc.
  explicit LumaPlane(GpuExtent size);

  GpuExtent Size() const { return size_; }
  int Pitch() const { return pitch_; }

  // The first sample of a block of up to `kMaxBlockSize` that may lie anywhere. Its interpolation taps can be read too.
  const uint8_t* At(int x, int y) const {
    return Row(std::clamp(y, -kFarthest, size_.height + kTapReach)) +
           std::clamp(x, -kFarthest, size_.width + kTapReach);
  }

  void CopyFrom(const uint8_t* samples, int pitch);
  // Each sample becomes the rounded mean of 2x2 samples of `full`.
  void DownSampleFrom(const LumaPlane& full);
  LumaPlane Halved() const;

 private:
  static constexpr int kTapReach = 4;
  // A block that starts here sees only copies of the edge, like any block further out.
  static constexpr int kFarthest = kMaxBlockSize + kTapReach;
  static constexpr int kBorder = 64;

  ptrdiff_t RowOffset(int y) const { return static_cast<ptrdiff_t>(y + kBorder) * pitch_ + kBorder; }
  const uint8_t* Row(int y) const { return samples_.data() + RowOffset(y); }
  uint8_t* Row(int y) { return samples_.data() + RowOffset(y); }
  void RepeatEdges();

  GpuExtent size_;
  int pitch_;
  AlignedBuffer<uint8_t> samples_;
};

}  // namespace H265Enc::StandIn
