#include "h265/src/ctu/syntax/cu_syntax.h"

#include <algorithm>
#include <cstdlib>

#include "h265/src/ctu/syntax/qp_prediction.h"
#include "h265/src/entropy/binarization.h"
#include "h265/src/entropy/bitstream.h"

namespace H265Enc {
namespace {

constexpr int kRemainingModeBins = 5;
constexpr int kCtxInterPredList = kCtxInterPredIdc + 4;

// How many of the CU's left and above neighbours exist and pass `test`.
template <typename Test>
int CountNeighbours(const CtuSite& site, const QuadBlock& cu, Test test) {
  const CuPartData* left = site.GetLeftNeighbour(cu);
  const CuPartData* above = site.GetAboveNeighbour(cu);
  return (left && test(*left)) + (above && test(*above));
}

int GetCtxSplitFlag(const CtuSite& site, const QuadBlock& cu) {
  return CountNeighbours(site, cu, [&](const CuPartData& neighbour) { return neighbour.depth > cu.depth; });
}

int GetCtxSkipFlag(const CtuSite& site, const QuadBlock& cu) {
  return CountNeighbours(site, cu, [](const CuPartData& neighbour) { return neighbour.skip; });
}

int IndexOf(const auto& modes, int mode) { return static_cast<int>(std::ranges::find(modes, mode) - modes.begin()); }

int ProbableModeBits(const CabacContexts& contexts, int mpmIdx) {
  return BinCost(contexts[kCtxPrevIntraLuma], 1) + std::min(mpmIdx + 1, 2) * kOneBit;
}

int RemainingModeBits(const CabacContexts& contexts) {
  return BinCost(contexts[kCtxPrevIntraLuma], 0) + kRemainingModeBins * kOneBit;
}

}  // namespace

MostProbableModes GetMostProbableModes(const CtuSite& site, const QuadBlock& pu) {
  const auto modeOf = [](const CuPartData* unit) { return unit && unit->IsIntra() ? unit->lumaIntraMode : kIntraDc; };
  const int left = modeOf(site.GetLeftNeighbour(pu));
  const int above = pu.y > 0 ? modeOf(site.GetAboveNeighbour(pu)) : kIntraDc;
  if (left == above) {
    if (left < kIntraFirstAngular) return {kIntraPlanar, kIntraDc, kIntraVertical};
    return {left, 2 + (left + 29) % 32, 2 + (left - 1) % 32};
  }
  if (left != kIntraPlanar && above != kIntraPlanar) return {left, above, kIntraPlanar};
  return {left, above, left + above < kIntraFirstAngular ? kIntraVertical : kIntraDc};
}

std::array<int, 5> GetChromaIntraCandidates(int lumaMode) {
  std::array candidates{kIntraPlanar, kIntraVertical, kIntraHorizontal, kIntraDc, kIntraDerived};
  std::ranges::replace(candidates, lumaMode, kIntraLastAngular);
  return candidates;
}

std::array<int, kIntraModeCount> CountIntraLumaModeBits(const CabacContexts& contexts,
                                                        const MostProbableModes& probable) {
  std::array<int, kIntraModeCount> bits;
  bits.fill(RemainingModeBits(contexts));
  for (int i = 0; i < 3; ++i) bits[probable[i]] = ProbableModeBits(contexts, i);
  return bits;
}

int LeastIntraLumaModeBits(const CabacContexts& contexts) {
  return std::min(ProbableModeBits(contexts, 0), RemainingModeBits(contexts));
}

int LeastIntraLumaModeBitsInAnyState() { return std::ranges::min(kCabacBitCost) + kOneBit; }

template <typename Sink>
void CuSyntax<Sink>::CodeSplitFlag(const QuadBlock& cu, bool split) {
  if (cu.depth < site_.params.maxCuDepth && site_.LiesInPicture(cu)) {
    sink_.EncodeBin(kCtxSplitCu + GetCtxSplitFlag(site_, cu), split);
  }
}

template <typename Sink>
void CuSyntax<Sink>::CodeHeader(const QuadBlock& cu, const PuRecords& pus) {
  const CuPartData& first = pus[0];
  if (site_.pps.transquant_bypass_enabled_flag) sink_.EncodeBin(kCtxTransquantBypass, 0);
  if (!site_.IsIntraSlice()) {
    sink_.EncodeBin(kCtxSkip + GetCtxSkipFlag(site_, cu), first.skip);
    if (first.skip) return CodeMergeIdx(first.mergeIdx);
    sink_.EncodeBin(kCtxPredMode, first.IsIntra());
  }
  CodePartMode(cu, first);
  if (first.IsIntra()) return;
  for (int i = 0; i < PuCount(first.partMode); ++i) CodePredictionUnit(cu, pus[i]);
}

template <typename Sink>
void CuSyntax<Sink>::CodePartMode(const QuadBlock& cu, const CuPartData& first) {
  const PartMode mode = first.partMode;
  const bool smallest = cu.depth == site_.params.maxCuDepth;
  if (first.IsIntra() && !smallest) return;
  sink_.EncodeBin(kCtxPartMode, mode == PartMode::k2Nx2N);
  if (first.IsIntra() || mode == PartMode::k2Nx2N) return;

  sink_.EncodeBin(kCtxPartMode + 1, IsStacked(mode));
  if (smallest && cu.log2Size > kMinLog2CuSize && !IsStacked(mode)) {
    sink_.EncodeBin(kCtxPartMode + 2, mode == PartMode::kNx2N);
  }
  if (site_.params.ampAtDepth[cu.depth]) {
    const bool symmetric = mode == PartMode::k2NxN || mode == PartMode::kNx2N;
    sink_.EncodeBin(kCtxPartModeAmp, symmetric);
    if (!symmetric) sink_.EncodeBypass(mode == PartMode::k2NxnD || mode == PartMode::knRx2N);
  }
}

template <typename Sink>
void CuSyntax<Sink>::CodePredictionUnit(const QuadBlock& cu, const CuPartData& pu) {
  sink_.EncodeBin(kCtxMergeFlag, pu.merge);
  if (pu.merge) return CodeMergeIdx(pu.mergeIdx);

  const H265Slice& slice = *site_.slice;
  const Motion motion = pu.GetMotion();
  if (slice.type == SliceType::kB) {
    const bool mayBeBi = cu.log2Size > kMinLog2CuSize || pu.partMode == PartMode::k2Nx2N;
    if (mayBeBi) sink_.EncodeBin(kCtxInterPredIdc + cu.depth, motion.IsBi());
    if (!motion.IsBi()) sink_.EncodeBin(kCtxInterPredList, motion.Uses(1));
  }
  for (int list = 0; list < kNumRefLists; ++list) {
    if (!motion.Uses(list)) continue;
    CodeRefIdx(motion.refIdx[list], slice.numRefIdx[list]);
    if (!(list == 1 && motion.IsBi() && slice.mvdL1Zero)) CodeMvd(pu.mvd[list]);
    sink_.EncodeBin(kCtxMvpFlag, pu.mvpIdx[list]);
  }
}

template <typename Sink>
void CuSyntax<Sink>::CodeMergeIdx(int mergeIdx) {
  sink_.EncodeBin(kCtxMergeIdx, mergeIdx > 0);
  if (mergeIdx > 0) CodeTruncatedUnary(sink_, mergeIdx - 1, kMergeCandidates - 2);
}

template <typename Sink>
void CuSyntax<Sink>::CodeRefIdx(int refIdx, int activeRefs) {
  constexpr int kContextBins = 2;
  for (int bin = 0; bin < kContextBins; ++bin) {
    if (bin == activeRefs - 1) return;
    sink_.EncodeBin(kCtxRefIdx + bin, refIdx > bin);
    if (refIdx == bin) return;
  }
  CodeTruncatedUnary(sink_, refIdx - kContextBins, activeRefs - 1 - kContextBins);
}

template <typename Sink>
void CuSyntax<Sink>::CodeMvd(MotionVector mvd) {
  const int components[] = {mvd.x, mvd.y};
  for (const int value : components) sink_.EncodeBin(kCtxMvd, value != 0);
  for (const int value : components) {
    if (value != 0) sink_.EncodeBin(kCtxMvd + 1, std::abs(value) > 1);
  }
  for (const int value : components) {
    if (std::abs(value) > 1) CodeExpGolomb(sink_, std::abs(value) - 2, 1);
    if (value != 0) sink_.EncodeBypass(value < 0);
  }
}

template <typename Sink>
void CuSyntax<Sink>::CodeIntraModes(const QuadBlock& cu, const PuRecords& pus) {
  const int count = PuCount(pus[0].partMode);
  MostProbableModes probable[kMaxPusInCu];
  for (int i = 0; i < count; ++i) {
    probable[i] = GetMostProbableModes(site_, count == 1 ? cu : cu.Quarter(i));
    sink_.EncodeBin(kCtxPrevIntraLuma, IndexOf(probable[i], pus[i].lumaIntraMode) < 3);
  }
  for (int i = 0; i < count; ++i) {
    const int mode = pus[i].lumaIntraMode;
    if (const int mpmIdx = IndexOf(probable[i], mode); mpmIdx < 3) {
      CodeTruncatedUnary(sink_, mpmIdx, 2);
    } else {
      const auto below = std::ranges::count_if(probable[i], [&](int candidate) { return candidate < mode; });
      sink_.EncodeBypassBins(static_cast<uint32_t>(mode - below), kRemainingModeBins);
    }
  }
  CodeChromaMode(pus[0]);
}

template <typename Sink>
void CuSyntax<Sink>::CodeChromaMode(const CuPartData& first) {
  const bool explicitMode = first.chromaIntraMode != kIntraDerived;
  sink_.EncodeBin(kCtxIntraChroma, explicitMode);
  if (explicitMode) {
    sink_.EncodeBypassBins(IndexOf(GetChromaIntraCandidates(first.lumaIntraMode), first.chromaIntraMode), 2);
  }
}

template <typename Sink>
void CuSyntax<Sink>::CodeQpDelta(int absPartIdx, int qp) {
  constexpr int kQpRange = kMaxQp + 1, kPrefixBins = 5;
  const int delta = (qp - GetQpPredictor(site_, absPartIdx) + kQpRange * 3 / 2) % kQpRange - kQpRange / 2;
  const int magnitude = std::abs(delta);
  for (int bin = 0; bin <= std::min(magnitude, kPrefixBins - 1); ++bin) {
    sink_.EncodeBin(kCtxCuQpDelta + (bin > 0), bin < magnitude);
  }
  if (magnitude >= kPrefixBins) CodeExpGolomb(sink_, magnitude - kPrefixBins, 0);
  if (delta != 0) sink_.EncodeBypass(delta < 0);
}

template class CuSyntax<H265Bitstream>;
template class CuSyntax<H265RateEstimator>;

double CuHeaderCost(H265RateEstimator& rateEst, const CtuSite& site, const QuadBlock& cu, const PuRecords& pus) {
  CuSyntax syntax(rateEst, site);
  syntax.CodeSplitFlag(cu, false);
  syntax.CodeHeader(cu, pus);
  return site.RateCost(rateEst.TakeBits());
}

}  // namespace H265Enc
