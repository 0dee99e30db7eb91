// The boundary strength of an edge between two partition units (H.265 8.7.2.4).
#pragma once

#include <cstdlib>

#include "h265/src/picture/frame.h"

namespace H265Enc {

inline constexpr int kIntraStrength = 2;

// Whether the vectors differ by a whole luma sample or more.
inline bool AreApart(MotionVector a, MotionVector b) {
  return std::abs(a.x - b.x) >= kWholeSample || std::abs(a.y - b.y) >= kWholeSample;
}

// What counts is the pictures referred to, whichever list and index name them.
inline bool MotionDiffers(const Motion& p, const Motion& q, const RefLists& lists) {
  if (IsSameMotion(p, q)) return false;
  if (p.IsBi() != q.IsBi()) return true;

  const auto matches = [&](int listP, int listQ) {
    return lists.list[listP].frames[p.refIdx[listP]] == lists.list[listQ].frames[q.refIdx[listQ]] &&
           !AreApart(p.mv[listP], q.mv[listQ]);
  };
  if (!p.IsBi()) return !matches(p.FirstList(), q.FirstList());
  return !(matches(0, 0) && matches(1, 1)) && !(matches(0, 1) && matches(1, 0));
}

// An edge that is no transform edge lies inside an inter CU.
inline int BoundaryStrength(const CuPartData& p, const CuPartData& q, bool transformEdge, const RefLists& lists) {
  if (transformEdge) {
    if (p.IsIntra() || q.IsIntra()) return kIntraStrength;
    if (p.HasCbf(kLuma, p.trDepth) || q.HasCbf(kLuma, q.trDepth)) return 1;
  }
  return MotionDiffers(p.GetMotion(), q.GetMotion(), lists) ? 1 : 0;
}

}  // namespace H265Enc
