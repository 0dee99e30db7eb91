#include "h265/src/ctu/syntax/ctu_writer.h"

#include "h265/src/ctu/syntax/cu_syntax.h"
#include "h265/src/entropy/bitstream.h"
#include "h265/src/entropy/residual_syntax.h"

namespace H265Enc {
namespace {

// cbf_cb and cbf_cr of a transform-tree node.
struct ChromaFlags {
  bool cb;
  bool cr;

  bool Any() const { return cb || cr; }
};

template <typename Sink>
class CtuWriter {
 public:
  CtuWriter(Sink& writer, const CtuSite& site, CtuLevels& levels)
      : writer_(writer), site_(site), levels_(levels), syntax_(writer, site) {}

  void PutCodingQuadtree(const QuadBlock& node) {
    if (!site_.StartsInPicture(node)) return;
    const bool split = site_.cuData[node.absPartIdx].depth > node.depth;
    syntax_.CodeSplitFlag(node, split);
    if (site_.params.cuQpDeltaEnabled && node.Size() >= site_.params.quantGroupSize) cuQpDeltaPending_ = true;
    if (!split) return PutCodingUnit(node);
    for (int i = 0; i < kQuarters; ++i) PutCodingQuadtree(node.Quarter(i));
  }

 private:
  void PutCodingUnit(const QuadBlock& cu) {
    const PuRecords pus = site_.GatherPuRecords(cu);
    cu_ = pus[0];
    syntax_.CodeHeader(cu, pus);
    if (cu_.skip) return;
    if (cu_.IsIntra()) {
      syntax_.CodeIntraModes(cu, pus);
    } else if (!IsCodedAsSkip(cu_, /*hasResidual=*/false)) {
      writer_.EncodeBin(kCtxRqtRootCbf, cu_.HasAnyCbf());
      if (!cu_.HasAnyCbf()) return;
    }
    PutTransformTree(TuSizeRange(site_.params, cu, cu_.IsIntra(), cu_.partMode), cu, {true, true});
  }

  void PutTransformTree(const TuSizeRange& range, const QuadBlock& node, ChromaFlags parent) {
    const CuPartData& record = site_.cuData[node.absPartIdx];
    const int tuDepth = range.TuDepth(node);
    const bool split = record.trDepth > tuDepth;
    syntax_.CodeTransformSplitFlag(range, node, split);

    ChromaFlags chroma = parent;
    if (node.log2Size >= kLog2MinChromaNode) {
      chroma = {record.HasCbf(kCb, tuDepth), record.HasCbf(kCr, tuDepth)};
      if (parent.cb) syntax_.CodeChromaCbf(tuDepth, chroma.cb);
      if (parent.cr) syntax_.CodeChromaCbf(tuDepth, chroma.cr);
    }

    if (split) {
      for (int i = 0; i < kQuarters; ++i) PutTransformTree(range, node.Quarter(i), chroma);
    } else {
      PutLumaUnit(node, tuDepth, chroma);
    }
    // The chroma of an 8x8 node follows the last of its luma blocks.
    if (split ? node.log2Size == kLog2MinChromaNode : node.log2Size >= kLog2MinChromaNode) {
      if (chroma.cb) PutResidual(kCb, node, ChromaModeOf(cu_));
      if (chroma.cr) PutResidual(kCr, node, ChromaModeOf(cu_));
    }
  }

  void PutLumaUnit(const QuadBlock& tu, int tuDepth, ChromaFlags chroma) {
    const CuPartData& record = site_.cuData[tu.absPartIdx];
    const bool coded = record.HasCbf(kLuma, tuDepth);
    if (cu_.IsIntra() || tuDepth > 0 || chroma.Any()) syntax_.CodeLumaCbf(tuDepth, coded);
    if (cuQpDeltaPending_ && (coded || chroma.Any())) {
      syntax_.CodeQpDelta(tu.absPartIdx, cu_.qp);
      cuQpDeltaPending_ = false;
    }
    if (coded) PutResidual(kLuma, tu, LumaModeOf(record));
  }

  void PutResidual(int component, const QuadBlock& node, int intraMode) {
    const bool chroma = component != kLuma;
    const int log2Size = node.log2Size - chroma;
    TuLevels tu{levels_.Of(component, node), log2Size, chroma, GetCoefScanIdx(intraMode, log2Size, chroma)};
    tu.FindCodedGroups();
    CodeResidual(writer_, tu, site_.pps);
  }

  Sink& writer_;
  const CtuSite& site_;
  CtuLevels& levels_;
  CuSyntax<Sink> syntax_;
  CuPartData cu_;  // the first record of the CU being written
  bool cuQpDeltaPending_ = false;
};

}  // namespace

template <typename Sink>
void CodeCodingQuadtree(Sink& writer, const CtuSite& site, CtuLevels& levels) {
  CtuWriter(writer, site, levels).PutCodingQuadtree(site.Root());
}

template void CodeCodingQuadtree(H265Bitstream&, const CtuSite&, CtuLevels&);
template void CodeCodingQuadtree(H265RateEstimator&, const CtuSite&, CtuLevels&);

}  // namespace H265Enc
