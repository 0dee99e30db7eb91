// Prices the residual of an inter CU whose prediction is made, and chooses its transform tree.
#pragma once

#include "h265/src/ctu/cu_candidate.h"
#include "h265/src/ctu/residual/tu_coder.h"

namespace H265Enc {

// Both calls write the candidate's reconstruction and TU depths and advance the estimator's contexts. Chroma takes part
// only with the option `chromaRd`.
class InterResidual {
 public:
  InterResidual(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder)
      : site_(site), rateEst_(rateEst), tuCoder_(tuCoder) {}

  // With a searched tree.
  RdResult EvalInterResidual(const QuadBlock& cu, CuCandidate& candidate, double budget);

  // With the smallest TUs that the CU can have.
  RdResult EvalInterResidualFixedDepth(const QuadBlock& cu, CuCandidate& candidate);

 private:
  // A node of the tree with its place in the prediction and in the buffer that takes its reconstruction.
  struct Node {
    Node Below(const QuadBlock& inner) const {
      const int x = inner.x - block.x, y = inner.y - block.y;
      return {inner, prediction.Crop(x, y), reconstruction.Crop(x, y)};
    }
    TuJob Job(Plane plane) const { return {block, kNoIntraMode, prediction[plane], reconstruction[plane]}; }

    const QuadBlock& block;
    ConstPlanesView prediction;
    PlanesView reconstruction;
  };

  RdResult DecideInterTransformTree(const Node& node, const TuSizeRange& range, double budget, TuDepthMap& tuDepths);
  RdResult TryChromaTus(const Node& root, int log2NodeSize);
  bool HasOwnChroma(const QuadBlock& node) const {
    return site_.params.chromaRd && node.log2Size >= kLog2MinChromaNode;
  }

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  TuCoder& tuCoder_;
  // By the log2 size of a node, from 8x8 on: the reconstruction of its quarters until they have won.
  std::array<CuSamples, kMaxLog2TuSize - kMinLog2TuSize> splitTrials_;
};

}  // namespace H265Enc
