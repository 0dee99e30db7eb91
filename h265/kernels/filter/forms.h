// The registry of the filter kernels: the form that each set installs in each slot, and the template behind it. The
// generic and the vector files define templates of the same names. The deblocking, SAO apply and SAO statistics forms
// lie in files of their own, and so have lists of their own.
#pragma once

#include "h265/kernels/filter/filter.h"
#include "h265/kernels/slot_forms.h"

// clang-format off
#define ZVX_DEBLOCK_FORMS(FORM, level)                                                         \
  /*   slot                           generic ssse3   sse4    movbe   avx2    template */      \
  FORM(DeblockLumaEdge8u,      level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockLuma)     \
  FORM(DeblockChromaEdgeUV8u,  level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockChromaUV) \
  FORM(DeblockChromaEdge8u,    level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockChroma)   \
  FORM(DeblockLumaEdge16u,     level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockLuma)     \
  FORM(DeblockChromaEdgeUV16u, level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockChromaUV) \
  FORM(DeblockChromaEdge16u,   level, px,     ssse3,  sse4,   sse4,   sse4,   DeblockChroma)

#define ZVX_SAO_APPLY_FORMS(FORM, level)                                               \
  /*   slot                        generic ssse3   sse4    movbe   avx2    template */ \
  FORM(SaoApplyCtu8u,       level, px,     ssse3,  sse4,   sse4,   sse4,   SaoApply)   \
  FORM(SaoApplyCtuAvail8u,  level, px,     ssse3,  sse4,   sse4,   sse4,   SaoApply)   \
  FORM(SaoApplyCtu16u,      level, px,     ssse3,  sse4,   sse4,   sse4,   SaoApply)   \
  FORM(SaoApplyCtuAvail16u, level, px,     px,     px,     px,     px,     SaoApply)

#define ZVX_SAO_STATS_FORMS(FORM, level)                                         \
  /*   slot                  generic ssse3   sse4    movbe   avx2    template */ \
  FORM(SaoStatsCtu8u, level, px,     px,     sse4,   sse4,   sse4,   SaoStats)
// clang-format on

#define ZVX_FILTER_FORMS(FORM, level) \
  ZVX_DEBLOCK_FORMS(FORM, level) ZVX_SAO_APPLY_FORMS(FORM, level) ZVX_SAO_STATS_FORMS(FORM, level)

namespace H265Enc {

// Each fills only the slots that its level has forms for.
void InstallDeblock_px(FilterKernels& slots);
void InstallDeblock_ssse3(FilterKernels& slots);
void InstallDeblock_sse4(FilterKernels& slots);

void InstallSaoApply_px(FilterKernels& slots);
void InstallSaoApply_ssse3(FilterKernels& slots);
void InstallSaoApply_sse4(FilterKernels& slots);

void InstallSaoStats_px(FilterKernels& slots);
void InstallSaoStats_sse4(FilterKernels& slots);

}  // namespace H265Enc
