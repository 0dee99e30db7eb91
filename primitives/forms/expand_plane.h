// The forms of the border expansion.
#pragma once

#include <type_traits>

#include "primitives/forms/runs.h"

namespace {

// A frame, or one of its fields, with the rows of the border that belong to it.
struct PlaneRows {
  uint8_t* first;
  ptrdiff_t step;
  ptrdiff_t count;
  ptrdiff_t above;
  ptrdiff_t below;
};

// In this order every border sample, those of the corners too, is written once.
inline void ExpandRows(PlaneRows rows, size_t width, size_t border) {
  using Vector = std::conditional_t<kClass == OPX_CLASS_AVX2, WidestVector, Xmm>;
  const auto row = [&](ptrdiff_t y) { return rows.first + y * rows.step; };
  for (ptrdiff_t y = 0; y < rows.below; ++y) CopyRun<Vector>(row(rows.count - 1), row(rows.count + y), width);
  for (ptrdiff_t y = 0; y < rows.count + rows.below; ++y) {
    FillRun<Vector>(row(y)[0], row(y) - border, border);
    FillRun<Vector>(row(y)[width - 1], row(y) + width, border);
  }
  for (ptrdiff_t y = 1; y <= rows.above; ++y) CopyRun<Vector>(row(0) - border, row(-y) - border, width + 2 * border);
}

}  // namespace

opxStatus OPX_FORM(opxiExpandPlane_8u_C1IR)(uint8_t* src, int32_t width, int32_t height, int32_t step, int32_t border,
                                            opxPlaneLayout layout) {
  if (!src) return OPX_E_NULL_POINTER;
  if (height < 2 || height % 2 != 0 || width <= 0 || border < 0) return OPX_E_BAD_SIZE;
  if (border == 0) return OPX_OK;
  const ptrdiff_t fieldStep = ptrdiff_t{2} * step;
  const int32_t smallerHalf = border / 2;
  const int32_t largerHalf = border - smallerHalf;
  PlaneRows rows;
  switch (layout) {
    case OPX_LAYOUT_FRAME: rows = {src, step, height, border, border}; break;
    case OPX_LAYOUT_TOP_FIELD: rows = {src, fieldStep, height / 2, smallerHalf, largerHalf}; break;
    case OPX_LAYOUT_BOTTOM_FIELD: rows = {src + step, fieldStep, height / 2, largerHalf, smallerHalf}; break;
    default: return OPX_E_BAD_MODE;
  }
  ExpandRows(rows, width, border);
  return OPX_OK;
}
