// The forms of the filter kernels: the template behind each slot, and the function that installs each level. The
// generic and the vector files define templates of the same names.
#pragma once

#include "h265/kernels/filter/filter.h"
#include "h265/kernels/named_form.h"

// clang-format off
#define ZVX_DEBLOCK_FORMS(FORM, level)                 \
  FORM(DeblockLumaEdge8u, level, DeblockLuma)          \
  FORM(DeblockChromaEdgeUV8u, level, DeblockChromaUV)  \
  FORM(DeblockChromaEdge8u, level, DeblockChroma)      \
  FORM(DeblockLumaEdge16u, level, DeblockLuma)         \
  FORM(DeblockChromaEdgeUV16u, level, DeblockChromaUV) \
  FORM(DeblockChromaEdge16u, level, DeblockChroma)

// `SaoApplyCtuAvail16u` has only its generic form.
#define ZVX_SAO_APPLY_FORMS(FORM, level)    \
  FORM(SaoApplyCtu8u, level, SaoApply)      \
  FORM(SaoApplyCtuAvail8u, level, SaoApply) \
  FORM(SaoApplyCtu16u, level, SaoApply)
// clang-format on

namespace H265Enc {

void InstallDeblock_px(FilterKernels& slots);
void InstallDeblock_ssse3(FilterKernels& slots);
void InstallDeblock_sse4(FilterKernels& slots);

void InstallSaoApply_px(FilterKernels& slots);
void InstallSaoApply_ssse3(FilterKernels& slots);
void InstallSaoApply_sse4(FilterKernels& slots);

SaoStatsKernel SaoStatsCtu8u_px;
SaoStatsKernel SaoStatsCtu8u_sse4;

}  // namespace H265Enc
