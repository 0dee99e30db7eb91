// The syntax of a CU down to the flags of its transform tree (H.265 clauses 7.3.8.4 to 7.3.8.10), one source for the
// writer and for the decisions: a `Sink` is an `H265Bitstream` or an `H265RateEstimator`.
#pragma once

#include <array>

#include "h265/src/ctu/ctu_site.h"
#include "h265/src/ctu/transform_tree_rules.h"
#include "h265/src/entropy/rate_estimator.h"

namespace H265Enc {

inline constexpr int kMergeCandidates = 5;

using MostProbableModes = std::array<int, 3>;
MostProbableModes GetMostProbableModes(const CtuSite& site, const QuadBlock& pu);

// In the order of intra_chroma_pred_mode.
std::array<int, 5> GetChromaIntraCandidates(int lumaMode);

// A merged CU of one PU without residual can only be coded as skipped.
inline bool IsCodedAsSkip(const CuPartData& first, bool hasResidual) {
  return first.merge && first.partMode == PartMode::k2Nx2N && !hasResidual;
}

template <typename Sink>
class CuSyntax {
 public:
  CuSyntax(Sink& sink, const CtuSite& site) : sink_(sink), site_(site) {}

  // split_cu_flag, where the CU has one.
  void CodeSplitFlag(const QuadBlock& cu, bool split);
  // coding_unit() up to the part mode of an intra CU, or to the last PU of an inter CU.
  void CodeHeader(const QuadBlock& cu, const PuRecords& pus);
  void CodeIntraModes(const QuadBlock& cu, const PuRecords& pus);

  // split_transform_flag, where the node has one.
  void CodeTransformSplitFlag(const TuSizeRange& range, const QuadBlock& node, bool split) {
    if (range.GetTuSplitMode(node) == SplitRule::kOptional)
      sink_.EncodeBin(kCtxSplitTransform + 5 - node.log2Size, split);
  }
  void CodeLumaCbf(int tuDepth, bool coded) { sink_.EncodeBin(kCtxCbfLuma + (tuDepth == 0), coded); }
  void CodeChromaCbf(int tuDepth, bool coded) { sink_.EncodeBin(kCtxCbfChroma + tuDepth, coded); }
  void CodeQpDelta(int absPartIdx, int qp);

 private:
  void CodePartMode(const QuadBlock& cu, const CuPartData& first);
  void CodePredictionUnit(const QuadBlock& cu, const CuPartData& pu);
  void CodeMergeIdx(int mergeIdx);
  void CodeRefIdx(int refIdx, int activeRefs);
  void CodeMvd(MotionVector mvd);
  void CodeChromaMode(const CuPartData& first);

  Sink& sink_;
  const CtuSite& site_;
};

// Counts the split flag of an unsplit CU and its header, and returns what they cost.
double CuHeaderCost(H265RateEstimator& rateEst, const CtuSite& site, const QuadBlock& cu, const PuRecords& pus);

// What each luma mode of a PU would cost, in 1/256 bit, from `contexts`.
std::array<int, kIntraModeCount> CountIntraLumaModeBits(const CabacContexts& contexts,
                                                        const MostProbableModes& probable);
int LeastIntraLumaModeBits(const CabacContexts& contexts);
// The same whatever the contexts: for a PU whose contexts are not known yet.
int LeastIntraLumaModeBitsInAnyState();

}  // namespace H265Enc
