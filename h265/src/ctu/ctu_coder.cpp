/*
 * Takes one CTU through decision and final coding over shared state, and then writes or counts its
 * syntax from the records and levels left behind.
 */
#include "h265/src/ctu/ctu_coder.h"

#include "h265/src/ctu/syntax/ctu_writer.h"
#include "h265/src/ctu/syntax/qp_prediction.h"

namespace H265Enc {

// Each part is given ones built before it, so the members must stay declared in this order.
H265CtuCoder::H265CtuCoder(const H265EncoderParams& params, const H265SPS& sps, const H265PPS& pps)
    : site_(params, sps, pps),
      tuCoder_(site_, rateEst_),
      compensator_(site_),
      modeDecision_(site_, rateEst_, tuCoder_, compensator_),
      finalPass_(site_, rateEst_, tuCoder_, compensator_, modeDecision_.Inter()) {}

void H265CtuCoder::CodeCtu(const PictureCoding& picture, const H265Slice& slice, int ctbAddr,
                           const CabacContexts& contexts) {
  site_.InitCtu(picture, slice, ctbAddr);
  tuCoder_.StartCtu();
  compensator_.StartCtu();

  rateEst_.contexts = contexts;
  modeDecision_.DecideCtu();
  // The decision works on the same estimator, so the substream's starting contexts have to be put
  // back for the final pass.
  rateEst_.contexts = contexts;
  finalPass_.Run();
  UpdateUncodedCuQp(site_);
}

void H265CtuCoder::PutCodingQuadtree(H265Bitstream& writer) { CodeCodingQuadtree(writer, site_, finalPass_.Levels()); }

void H265CtuCoder::CountCuBits(H265RateEstimator& rateEst) { CodeCodingQuadtree(rateEst, site_, finalPass_.Levels()); }

}  // namespace H265Enc
