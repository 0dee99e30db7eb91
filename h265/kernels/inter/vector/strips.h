// The vector forms walk a block in vertical strips whose width is known at compile time, so that the inner loop runs
// down the rows without a test of the width.
#pragma once

#include "h265/kernels/simd.h"

namespace H265Enc::Simd {
namespace {

template <int kCount>
struct Columns {};

// Calls strip(Columns<n>, x) for as many of the widest strips as fit, then for at most one of each halved width.
template <int kWidest, int kNarrowest>
void ForEachStrip(int width, auto strip) {
  int x = 0;
  for (; x + kWidest <= width; x += kWidest) strip(Columns<kWidest>{}, x);
  const auto narrower = [&]<int kCount>(Columns<kCount> columns, auto next) {
    if (width & kCount) {
      strip(columns, x);
      x += kCount;
    }
    if constexpr (kCount > kNarrowest) next(Columns<kCount / 2>{}, next);
  };
  if (x < width) narrower(Columns<kWidest / 2>{}, narrower);
}

}  // namespace
}  // namespace H265Enc::Simd
