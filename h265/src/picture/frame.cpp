#include "h265/src/picture/frame.h"

#include <cstring>
#include <new>
#include <utility>

#include "primitives/copy.h"
#include "primitives/expand_plane.h"
#include "primitives/fill.h"
#include "primitives/memory.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

// A block may lie a whole CTU outside the picture, and its interpolation reaches further still.
constexpr int kBorderBeyondCtu = 16;
// With a pitch that is a multiple of this, the rows of a block compete for a few cache sets.
constexpr int kAliasingPitch = 1024;

int ChoosePitch(int rowBytes) {
  const int pitch = AlignUp(rowBytes, OPX_BLOCK_ALIGNMENT);
  return pitch % kAliasingPitch == 0 ? pitch + OPX_BLOCK_ALIGNMENT : pitch;
}

void FillPairs(uint8_t* destination, const uint8_t* pair, int count) {
  int16_t value;
  std::memcpy(&value, pair, sizeof(value));
  opxsSet_16s(value, reinterpret_cast<int16_t*>(destination), count);
}

}  // namespace

CodingData MakeCodingData(const H265EncoderParams& params) {
  return CodingData(static_cast<size_t>(params.ctuCount) * params.numPartsInCtu);
}

void H265Frame::Create(const H265EncoderParams& params) {
  width = params.width;
  height = params.height;
  border = params.ctuSize + kBorderBeyondCtu;
  pitch_ = ChoosePitch(width + 2 * border);

  // A spare row at either end takes the shift that aligns the first sample, and the overshoot of vector loads.
  const int lumaRows = height + 2 * border;
  const int rows = 1 + lumaRows + lumaRows / 2 + 1;
  if (int64_t{rows} * pitch_ > INT32_MAX) throw std::bad_alloc();
  samples_ = AlignedBuffer<uint8_t>(rows * pitch_);
  uint8_t* const firstRow = samples_.data() + pitch_ + AlignUp(border, OPX_BLOCK_ALIGNMENT);
  planeY_ = firstRow + border * pitch_;
  planeUV_ = firstRow + (lumaRows + border / 2) * pitch_;
}

CodingData H265Frame::ExchangeCodingData(CodingData data) { return std::exchange(codingData_, std::move(data)); }

void H265Frame::SwapBuffers(H265Frame& other) {
  std::swap(samples_, other.samples_);
  std::swap(planeY_, other.planeY_);
  std::swap(planeUV_, other.planeUV_);
  std::swap(codingData_, other.codingData_);
}

void H265Frame::CopyFromSurface(const zvxSurfaceData& surface) {
  opxiCopy_8u_C1R(surface.y, surface.pitchLow, planeY_, pitch_, {width, height});
  opxiCopy_8u_C1R(surface.uv, surface.pitchLow, planeUV_, pitch_, {width, height / 2});
}

void H265Frame::PadBorders() {
  opxiExpandPlane_8u_C1IR(planeY_, width, height, pitch_, border, OPX_LAYOUT_FRAME);
  PadChroma();
}

void H265Frame::BorrowLuma(const H265Frame& owner) {
  planeY_ = owner.planeY_;
  pitch_ = owner.pitch_;
  width = owner.width;
  height = owner.height;
}

void H265Frame::PadChroma() {
  const int chromaBorder = border / 2;
  uint8_t* const lastRow = planeUV_ + (height / 2 - 1) * pitch_;
  for (uint8_t* row = planeUV_; row <= lastRow; row += pitch_) {
    FillPairs(row - border, row, chromaBorder);
    FillPairs(row + width, row + width - 2, chromaBorder);
  }
  for (int i = 1; i <= chromaBorder; ++i) {
    opxsCopy_8u(planeUV_ - border, planeUV_ - border - i * pitch_, width + 2 * border);
    opxsCopy_8u(lastRow - border, lastRow - border + i * pitch_, width + 2 * border);
  }
}

}  // namespace H265Enc
