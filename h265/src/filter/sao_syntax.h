// sao() of H.265 7.3.8.3. A `Sink` is an `H265Bitstream`, which writes the bins, or an `H265RateEstimator`, which
// counts them.
#pragma once

#include <cstdlib>

#include "h265/src/entropy/binarization.h"
#include "h265/src/entropy/cabac_contexts.h"
#include "h265/src/filter/sao_params.h"

namespace H265Enc {

// The flags for the candidates that exist. True when the CTU merges, which ends its syntax.
template <typename Sink>
bool CodeSaoMergeFlags(Sink& sink, const SaoCompParams& luma, const SaoMergeCandidates& candidates) {
  for (int direction = 0; direction < kSaoMergeDirections; ++direction) {
    if (!candidates[direction]) continue;
    const bool merges = luma.mode == SaoMode::kMerge && luma.typeIdx == direction;
    sink.EncodeBin(kCtxSaoMerge, merges);
    if (merges) return true;
  }
  return false;
}

// Cr has the type and the edge class of Cb.
template <typename Sink>
void CodeSaoComponent(Sink& sink, int component, const SaoCompParams& params) {
  constexpr int kBandPositionBins = 5;
  constexpr int kEdgeClassBins = 2;
  const bool on = params.mode == SaoMode::kNew, band = params.typeIdx == kSaoBand, ownType = component != kCr;
  if (ownType) sink.EncodeBin(kCtxSaoType, on);
  if (!on) return;
  if (ownType) sink.EncodeBypass(!band);

  const auto entries = params.UsedEntries();
  for (const int entry : entries) CodeTruncatedUnary(sink, std::abs(params.offset[entry]), kSaoMaxOffset);
  if (band) {
    for (const int entry : entries) {
      if (params.offset[entry] != 0) sink.EncodeBypass(params.offset[entry] < 0);
    }
    sink.EncodeBypassBins(params.bandPosition, kBandPositionBins);
  } else if (ownType) {
    sink.EncodeBypassBins(params.typeIdx, kEdgeClassBins);
  }
}

// For a slice with slice_sao_luma_flag and without slice_sao_chroma_flag.
template <typename Sink>
void PutSao(Sink& sink, const SaoCtuParams& ctu, const SaoMergeCandidates& candidates) {
  const SaoCompParams& luma = ctu.Component(kLuma);
  if (!CodeSaoMergeFlags(sink, luma, candidates)) CodeSaoComponent(sink, kLuma, luma);
}

}  // namespace H265Enc
