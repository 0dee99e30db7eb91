// Codes a decided CTU once more, TU by TU: all its luma, then all its chroma. This leaves the levels for the syntax
// writer, the coded-block and skip flags in the records, and the final samples in the picture.
#pragma once

#include "h265/src/ctu/ctu_levels.h"
#include "h265/src/ctu/decided_inter.h"
#include "h265/src/ctu/inter/motion_compensation.h"
#include "h265/src/ctu/residual/tu_coder.h"

namespace H265Enc {

class FinalPass {
 public:
  FinalPass(const CtuSite& site, H265RateEstimator& rateEst, TuCoder& tuCoder, const MotionCompensator& compensator,
            DecidedInter& inter)
      : site_(site), rateEst_(rateEst), tuCoder_(tuCoder), compensator_(compensator), inter_(inter) {}

  // With RDOQ, the estimator must hold the substream's contexts.
  void Run();

  CtuLevels& Levels() { return levels_; }

 private:
  template <typename Visit>
  void ForEachCu(Visit visit) const;

  bool StaysEmpty(const QuadBlock& cu) const;
  void EncodeChromaCu(const QuadBlock& cu);
  // Both return the node's coded components, one bit each.
  unsigned EncodeLumaTransformTree(const QuadBlock& node, int tuDepth);
  unsigned EncodeChromaTransformTree(const QuadBlock& node, int tuDepth, int intraMode);
  TuJob JobFor(const QuadBlock& node, int intraMode, Plane plane) const;
  unsigned SetCbf(const QuadBlock& node, int tuDepth, unsigned components) const;

  const CtuSite& site_;
  H265RateEstimator& rateEst_;
  TuCoder& tuCoder_;
  const MotionCompensator& compensator_;
  DecidedInter& inter_;
  CtuLevels levels_;
};

}  // namespace H265Enc
