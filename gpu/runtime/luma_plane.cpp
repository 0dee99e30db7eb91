/*
 * Fills a plane from the caller's memory or from a larger plane and then repeats the edges into
 * the border, which lets At return plain pointers even for blocks outside the picture.
 */
#include "gpu/runtime/luma_plane.h"

#include "primitives/copy.h"
#include "primitives/expand_plane.h"

namespace H265Enc::StandIn {

// The border lies on all four sides, so a width of 1920 gives a pitch of 1920 + 2 * 64 = 2048.
LumaPlane::LumaPlane(GpuExtent size)
    : size_(size),
      pitch_(size.width + 2 * kBorder),
      samples_(static_cast<size_t>(pitch_) * (size.height + 2 * kBorder)) {}

void LumaPlane::CopyFrom(const uint8_t* samples, int pitch) {
  opxiCopy_8u_C1R(samples, pitch, Row(0), pitch_, {size_.width, size_.height});
  RepeatEdges();
}

void LumaPlane::DownSampleFrom(const LumaPlane& full) {
  // From one column past `full` on, every mean is that of its edge.
  const int columns = std::min(size_.width, full.size_.width / 2 + 1);
  for (int y = 0; y < size_.height; ++y) {
    const uint8_t *const upper = full.At(0, 2 * y), *const lower = full.At(0, 2 * y + 1);
    uint8_t* const row = Row(y);
    // With `full` 16 wide and this plane 20 wide, `columns` is 9, and the last mean reads samples
    // 16 and 17 from the border.
    for (int x = 0; x < columns; ++x) {
      row[x] = static_cast<uint8_t>((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) >> 2);
    }
    std::fill(row + columns, row + size_.width, row[columns - 1]);
  }
  RepeatEdges();
}

LumaPlane LumaPlane::Halved() const {
  LumaPlane half({size_.width / 2, size_.height / 2});
  half.DownSampleFrom(*this);
  return half;
}

void LumaPlane::RepeatEdges() {
  opxiExpandPlane_8u_C1IR(Row(0), size_.width, size_.height, pitch_, kBorder, OPX_LAYOUT_FRAME);
}

}  // namespace H265Enc::StandIn
