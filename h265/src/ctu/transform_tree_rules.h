// What H.265 allows for the transform tree of a CU, and how its blocks are scanned.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "h265/kernels/intra/intra_modes.h"
#include "h265/src/ctu/geometry.h"
#include "h265/src/entropy/coef_scan.h"
#include "h265/src/params/encoder_params.h"

namespace H265Enc {

enum class SplitRule { kNever, kOptional, kForced };

// The sizes that the TUs of one CU can have. split_transform_flag is coded exactly where there is a choice.
class TuSizeRange {
 public:
  TuSizeRange(const H265EncoderParams& params, const QuadBlock& cu, bool intra, PartMode partMode)
      : cuDepth_(cu.depth) {
    const int maxDepth = (intra ? params.maxTuDepthIntra : params.maxTuDepthInter) - 1;
    const int impliedSplit = partMode != PartMode::k2Nx2N && (intra || maxDepth == 0);
    log2Max_ = std::min(cu.log2Size - impliedSplit, params.log2MaxTuSize);
    log2Min_ = std::clamp(cu.log2Size - maxDepth - impliedSplit, params.log2MinTuSize, log2Max_);
  }

  int GetTuLog2MaxSize() const { return log2Max_; }
  int GetTuLog2MinSize() const { return log2Min_; }
  int TuDepth(const QuadBlock& tu) const { return tu.depth - cuDepth_; }

  SplitRule GetTuSplitMode(const QuadBlock& tu) const {
    if (tu.log2Size > log2Max_) return SplitRule::kForced;
    return tu.log2Size > log2Min_ ? SplitRule::kOptional : SplitRule::kNever;
  }

 private:
  int cuDepth_;
  int log2Max_;
  int log2Min_;
};

// Chroma TUs are never smaller than 4x4: an 8x8 node has its own, also when its luma is split.
inline constexpr int kLog2MinChromaNode = 3;

// Stands for the prediction mode of an inter block.
inline constexpr int kNoIntraMode = -1;

// `log2Size` is that of the block's own plane.
inline ScanKind GetCoefScanIdx(int intraMode, int log2Size, bool chroma) {
  if (intraMode == kNoIntraMode || log2Size > (chroma ? 2 : 3)) return ScanKind::kDiagonal;
  if (std::abs(intraMode - kIntraVertical) < 5) return ScanKind::kHorizontal;
  return std::abs(intraMode - kIntraHorizontal) < 5 ? ScanKind::kVertical : ScanKind::kDiagonal;
}

inline int LumaModeOf(const CuPartData& record) { return record.IsIntra() ? record.lumaIntraMode : kNoIntraMode; }

// `record` is the CU's first.
inline int ChromaModeOf(const CuPartData& record) {
  return record.chromaIntraMode == kIntraDerived ? LumaModeOf(record) : record.chromaIntraMode;
}

}  // namespace H265Enc
