/*
 * Codes the decided CTU for good, from the records and inter predictions that the mode decision
 * left. Run walks the CUs twice, first for luma and then for chroma. Each walk goes down the
 * transform trees, builds a prediction per TU, has it coded into `levels_` and the picture, and
 * gathers the coded-block flags on the way back up. The chroma walk also settles which CUs end up
 * skipped.
 */
#include "h265/src/ctu/final_pass.h"

#include "h265/src/ctu/intra/intra_prediction.h"
#include "h265/src/ctu/syntax/cu_syntax.h"
#include "h265/src/entropy/residual_syntax.h"

namespace H265Enc {

template <typename Visit>
void FinalPass::ForEachCu(Visit visit) const {
  for (int part = 0; part < site_.params.numPartsInCtu;) {
    const QuadBlock cu = site_.BlockAt(part, site_.cuData[part].depth);
    // The depth in a CU's first record gives its size, and so the number of units to step over.
    if (site_.StartsInPicture(cu)) visit(cu);
    part += cu.numParts;
  }
}

void FinalPass::Run() {
  ForEachCu([&](const QuadBlock& cu) {
    if (!StaysEmpty(cu)) EncodeLumaTransformTree(cu, 0);
  });
  // Luma must be finished by now, since the skip test in EncodeChromaCu looks at the flags of all
  // components.
  ForEachCu([&](const QuadBlock& cu) { EncodeChromaCu(cu); });
}

bool FinalPass::StaysEmpty(const QuadBlock& cu) const {
  return !site_.cuData[cu.absPartIdx].IsIntra() && inter_.staysEmpty[cu.absPartIdx];
}

void FinalPass::EncodeChromaCu(const QuadBlock& cu) {
  const CuPartData& first = site_.cuData[cu.absPartIdx];
  // Without `chromaRd` the decision made no chroma prediction. A skipped CU gets it straight into
  // the picture, any other into the buffer from which JobFor takes it.
  if (!first.IsIntra() && !site_.params.chromaRd) {
    const PlanesView to = first.skip ? site_.Reconstruction(cu) : inter_.prediction.View().Crop(cu.x, cu.y);
    compensator_.PredictInterChromaCu(cu, site_.GatherPuRecords(cu), to.chroma);
  }
  if (first.skip) return;
  // `staysEmpty` covers chroma only with `chromaRd`; without it, the chroma residual still has to
  // be tried.
  if (!site_.params.chromaRd || !StaysEmpty(cu)) EncodeChromaTransformTree(cu, 0, ChromaModeOf(first));
  if (!IsCodedAsSkip(first, first.HasAnyCbf())) return;
  for (CuPartData& record : site_.Records(cu)) record.skip = true;
}

unsigned FinalPass::EncodeLumaTransformTree(const QuadBlock& node, int tuDepth) {
  const CuPartData& first = site_.cuData[node.absPartIdx];
  if (first.trDepth > tuDepth) {
    unsigned coded = 0;
    for (int i = 0; i < kQuarters; ++i) coded |= EncodeLumaTransformTree(node.Quarter(i), tuDepth + 1);
    return SetCbf(node, tuDepth, coded);
  }
  const TuLevels tu = tuCoder_.EncodeLumaTu(JobFor(node, LumaModeOf(first), Plane::kLuma), levels_.Of(kLuma, node));
  if (!tu.IsCoded()) return 0;
  // The RDOQ of later TUs prices its levels from the contexts that this one leaves.
  if (site_.params.rdoq) {
    CodeResidual(rateEst_, tu, site_.pps);
    // Only the updated contexts matter here, so the bit count is dropped.
    rateEst_.TakeBits();
  }
  // Every unit of the TU gets the flag of its own depth; SetCbf adds those of the parents to their
  // first unit only. A coded first quarter at depth 1 writes 2, and the root makes its first
  // record 3.
  for (CuPartData& record : site_.Records(node)) record.cbf[kLuma] = static_cast<uint8_t>(1 << tuDepth);
  return 1 << kLuma;
}

unsigned FinalPass::EncodeChromaTransformTree(const QuadBlock& node, int tuDepth, int intraMode) {
  unsigned coded = 0;
  // Chroma has half the luma resolution, so a node of the smallest size keeps one chroma TU even
  // where its luma splits further.
  if (site_.cuData[node.absPartIdx].trDepth > tuDepth && node.log2Size > kLog2MinChromaNode) {
    for (int i = 0; i < kQuarters; ++i) coded |= EncodeChromaTransformTree(node.Quarter(i), tuDepth + 1, intraMode);
  } else {
    const auto [u, v] =
        tuCoder_.EncodeChromaTu(JobFor(node, intraMode, Plane::kChroma), levels_.Of(kCb, node), levels_.Of(kCr, node));
    coded = u.IsCoded() << kCb | v.IsCoded() << kCr;
  }
  return SetCbf(node, tuDepth, coded);
}

TuJob FinalPass::JobFor(const QuadBlock& node, int intraMode, Plane plane) const {
  // Intra prediction builds on samples reconstructed before, so a job is made only when its TU is
  // next.
  const BlockView prediction = intraMode == kNoIntraMode ? inter_.prediction.View().Crop(plane, node.x, node.y)
                                                         : PredictIntraTu(site_, node, intraMode, plane);
  return {node, intraMode, prediction, site_.Reconstruction(node, plane)};
}

unsigned FinalPass::SetCbf(const QuadBlock& node, int tuDepth, unsigned components) const {
  for (int component = 0; component < kComponentCount; ++component) {
    // Bit `tuDepth` is added beside those of deeper levels: components 5 at depth 1 add 2 to
    // components 0 and 2.
    site_.cuData[node.absPartIdx].cbf[component] |= (components >> component & 1) << tuDepth;
  }
  return components;
}

}  // namespace H265Enc
