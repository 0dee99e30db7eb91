/*
 * Predicts one TU from the samples around it and writes the result into the reconstruction.
 * PredictIntraTu gathers the references into a local array, smooths them for luma where mode and
 * size ask for it, and passes them to the kernel for the mode. Chroma follows the same path with U
 * and V interleaved, but without smoothing.
 */
#include "h265/src/ctu/intra/intra_prediction.h"

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/intra/intra_references.h"

namespace H265Enc {
namespace {

constexpr int kBitDepth = 8;

void PredictIntraChroma(const IntraRefSamplesUV& refs, int mode, int size, BlockView to) {
  switch (mode) {
    case kIntraPlanar: return IntraPlanarUV8u(refs, to.data, to.pitch, size);
    case kIntraDc: return IntraDcUV8u(refs, to.data, to.pitch, size);
    case kIntraHorizontal: return IntraHorUV8u(refs, to.data, to.pitch, size);
    case kIntraVertical: return IntraVerUV8u(refs, to.data, to.pitch, size);
    default: return IntraAngleUV8u(refs, to.data, to.pitch, size, mode);
  }
}

}  // namespace

void PredictIntraLuma(const IntraRefSamples& refs, int mode, int size, BlockView to) {
  switch (mode) {
    case kIntraPlanar: return Kernels().IntraPlanar8u(refs, to.data, to.pitch, size);
    case kIntraDc: return IntraDc8u(refs, to.data, to.pitch, size, /*edgeFilter=*/true);
    case kIntraHorizontal: return IntraHor8u(refs, to.data, to.pitch, size, kBitDepth, /*edgeFilter=*/true);
    case kIntraVertical: return IntraVer8u(refs, to.data, to.pitch, size, kBitDepth, /*edgeFilter=*/true);
    default: return Kernels().IntraAngle8u(mode, refs, to.data, to.pitch, size);
  }
}

BlockView PredictIntraTu(const CtuSite& site, const QuadBlock& node, int mode, Plane plane) {
  const BlockView to = site.Reconstruction(node, plane);
  if (plane == Plane::kLuma) {
    IntraRefSamples refs;
    FillIntraRefLuma(site, node, refs);
    // Works in place on the local copy, so it has to come between gathering and predicting; the
    // picture's own samples stay unsmoothed for later TUs.
    if (UsesSmoothedRefs(mode, node.Size())) SmoothIntraRefs(site.sps, node.Size(), refs);
    PredictIntraLuma(refs, mode, node.Size(), to);
  } else {
    IntraRefSamplesUV refs;
    FillIntraRefChroma(site, node, refs);
    // The node is measured in luma samples: a 16x16 node predicts 8x8 chroma pairs.
    PredictIntraChroma(refs, mode, node.Size() / 2, to);
  }
  return to;
}

}  // namespace H265Enc
