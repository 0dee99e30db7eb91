// Views of sample blocks, and the CU-sized buffers in which the decisions hold their candidates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "h265/src/picture/coding_data.h"
#include "primitives/plane_view.h"

namespace H265Enc {

// Chroma is the interleaved U/V plane: a block of it has as many bytes per row as its luma block, and half the rows.
enum class Plane { kLuma, kChroma };

constexpr int RowsOf(Plane plane, int lumaRows) { return plane == Plane::kLuma ? lumaRows : lumaRows >> 1; }

using BlockView = PlaneView<uint8_t>;
using ConstBlockView = PlaneView<const uint8_t>;

// Both planes of a block.
template <typename Sample>
struct BasicPlanesView {
  PlaneView<Sample> luma;
  PlaneView<Sample> chroma;

  // The offset is in luma samples.
  BasicPlanesView Crop(int x, int y) const { return {Crop(Plane::kLuma, x, y), Crop(Plane::kChroma, x, y)}; }
  // One plane of the same, without the other one's work.
  PlaneView<Sample> Crop(Plane plane, int x, int y) const { return (*this)[plane].Crop(x, RowsOf(plane, y)); }
  PlaneView<Sample> operator[](Plane plane) const { return plane == Plane::kLuma ? luma : chroma; }
  operator BasicPlanesView<const Sample>() const { return {luma, chroma}; }
};

using PlanesView = BasicPlanesView<uint8_t>;
using ConstPlanesView = BasicPlanesView<const uint8_t>;

// Room for a block up to a whole CTU.
struct CuSamples {
  static constexpr int kPitch = kMaxCtuSize;

  PlanesView View() {
    return {{luma, kPitch, kMaxCtuSize, kMaxCtuSize}, {chroma, kPitch, kMaxCtuSize, kMaxCtuSize / 2}};
  }
  ConstPlanesView View() const {
    return {{luma, kPitch, kMaxCtuSize, kMaxCtuSize}, {chroma, kPitch, kMaxCtuSize, kMaxCtuSize / 2}};
  }

  alignas(64) uint8_t luma[kPitch * kMaxCtuSize];
  alignas(64) uint8_t chroma[kPitch * kMaxCtuSize / 2];
};

}  // namespace H265Enc
