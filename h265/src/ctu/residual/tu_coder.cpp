/*
 * Turns the difference between source and prediction into levels and, by dequantising and inverse
 * transforming those, into the reconstruction. Residual, coefficients and decoded residual take
 * turns in `coefs_`, so nothing in it outlives the next TU. The Encode methods write the caller's
 * levels; the Try methods run them on `trialLevels_` and add up squared error and estimated bits.
 * `StartCtu` must come first, as quantiser and dequantiser both read `steps_`.
 */
#include "h265/src/ctu/residual/tu_coder.h"

#include "h265/kernels/kernel_table.h"
#include "h265/src/ctu/block_ops.h"
#include "h265/src/ctu/residual/rdoq.h"
#include "h265/src/ctu/residual/sign_hiding.h"
#include "h265/src/ctu/syntax/cu_syntax.h"
#include "h265/src/entropy/residual_syntax.h"
#include "h265/src/params/chroma_qp.h"

namespace H265Enc {
namespace {

constexpr int kBitDepth = 8;

// A chroma TU has at most a quarter of the largest area, so V fits behind U in a luma-sized buffer.
constexpr int kChromaArea = kMaxTuArea / 4;

// The plain quantiser rounds up from this many 512ths of a step below the next level.
constexpr int kIntraSliceRounding = 171;
constexpr int kInterSliceRounding = 85;

struct TransformSlots {
  FwdTransformKernel* TransformKernels::*forward;
  InvTransformKernel* TransformKernels::*inverse;
};

const TransformSlots& SlotsFor(int log2Size, bool useDst) {
  using K = TransformKernels;
  // The DST sits in front, so the DCTs of log2Size 2 to 5 are entries 1 to 4.
  static constexpr TransformSlots kSlots[] = {{&K::FwdDst4x4, &K::InvDst4x4},
                                              {&K::FwdDct4x4, &K::InvDct4x4},
                                              {&K::FwdDct8x8, &K::InvDct8x8},
                                              {&K::FwdDct16x16, &K::InvDct16x16},
                                              {&K::FwdDct32x32, &K::InvDct32x32}};
  return kSlots[useDst ? 0 : log2Size - 1];
}

void FwdTransform(int16_t* block, int log2Size, bool useDst) {
  (Kernels().*SlotsFor(log2Size, useDst).forward)(block, block, kBitDepth);
}

void InvTransformResidual(int16_t* block, int log2Size) {
  (Kernels().*SlotsFor(log2Size, false).inverse)(block, block, 1 << log2Size, /*addToPrediction=*/false, kBitDepth);
}

void InvTransformAddPred(BlockView block, const int16_t* coefs, int log2Size, bool useDst) {
  (Kernels().*SlotsFor(log2Size, useDst).inverse)(block.data, coefs, block.pitch, /*addToPrediction=*/true, kBitDepth);
}

void CopyPrediction(const TuJob& job, Plane plane) {
  if (job.prediction.data == job.reconstruction.data) return;
  CopyBlock(job.prediction, job.reconstruction, job.node.Size(), RowsOf(plane, job.node.Size()));
}

}  // namespace

// Has to run again whenever the site's QP changes: `CodeQpDelta` is given `site_.qp` itself, so
// stale steps would quantise with one QP and signal another.
void TuCoder::StartCtu() { steps_ = {QuantStep(site_.qp), QuantStep(ChromaQp(site_.qp))}; }

TuLevels TuCoder::EncodeLumaTu(const TuJob& job, int16_t* levels) {
  const int log2Size = job.node.log2Size;
  const bool useDst = job.intraMode != kNoIntraMode && log2Size == kMinLog2TuSize;
  TuLevels tu{levels, log2Size, /*chroma=*/false, GetCoefScanIdx(job.intraMode, log2Size, /*chroma=*/false)};
  // The subtraction comes before any write to the reconstruction, which may be the prediction's
  // own block.
  SubtractLuma(site_.Source(job.node).luma, job.prediction, coefs_, job.node.Size());
  TransformAndQuantize(coefs_, tu, useDst);
  CopyPrediction(job, Plane::kLuma);
  if (tu.IsCoded()) InvTransformAddPred(job.reconstruction, coefs_, log2Size, useDst);
  return tu;
}

std::array<TuLevels, 2> TuCoder::EncodeChromaTu(const TuJob& job, int16_t* levelsU, int16_t* levelsV) {
  // Half the luma width, so the node must be at least 8 wide: a 4x4 node would give log2Size 1,
  // for which there is no transform.
  const int log2Size = job.node.log2Size - 1;
  const ScanKind scan = GetCoefScanIdx(job.intraMode, log2Size, /*chroma=*/true);
  std::array tus{TuLevels{levelsU, log2Size, /*chroma=*/true, scan},
                 TuLevels{levelsV, log2Size, /*chroma=*/true, scan}};
  int16_t* const residuals[] = {coefs_, coefs_ + kChromaArea};
  SubtractChroma(site_.Source(job.node).chroma, job.prediction, residuals[0], residuals[1], 1 << log2Size);
  for (int i = 0; i < 2; ++i) TransformAndQuantize(residuals[i], tus[i], /*useDst=*/false);
  if (!tus[0].IsCoded() && !tus[1].IsCoded()) {
    CopyPrediction(job, Plane::kChroma);
    return tus;
  }
  // A component without levels skipped `Dequant`, so its buffer still holds forward coefficients
  // and must not be added.
  for (int i = 0; i < 2; ++i) {
    if (tus[i].IsCoded()) InvTransformResidual(residuals[i], log2Size);
  }
  // The levels of a component without any serve as its residual of zeros.
  const auto residualOf = [&](int i) { return tus[i].IsCoded() ? residuals[i] : tus[i].levels; };
  AddChroma(job.prediction, residualOf(0), residualOf(1), job.reconstruction, 1 << log2Size);
  return tus;
}

RdResult TuCoder::TryLumaTu(const TuJob& job, const TuSizeRange& range, double budget) {
  const TuLevels tu = EncodeLumaTu(job, trialLevels_);
  const int size = job.node.Size();
  const int error = SumSquaredError(site_.Source(job.node).luma, job.reconstruction, size, size);
  // Once the error alone reaches the budget, bits cannot bring the cost back under it, so they are
  // not counted and the contexts stay as they were.
  if (error < budget) CountLumaTuBits(job, range, tu);
  return {error + site_.RateCost(rateEst_.TakeBits()), tu.IsCoded()};
}

RdResult TuCoder::TryChromaTu(const TuJob& job) {
  const auto tus = EncodeChromaTu(job, trialLevels_, trialLevels_ + kChromaArea);
  const int size = job.node.Size();
  const int error =
      site_.params.chromaRd ? SumSquaredError(site_.Source(job.node).chroma, job.reconstruction, size, size / 2) : 0;
  for (const TuLevels& tu : tus) {
    if (tu.IsCoded()) CodeResidual(rateEst_, tu, site_.pps);
  }
  return {error + site_.RateCost(rateEst_.TakeBits()), tus[0].IsCoded() || tus[1].IsCoded()};
}

// A coded TU is priced as a leaf of the transform tree without chroma, an empty one by its flag alone.
void TuCoder::CountLumaTuBits(const TuJob& job, const TuSizeRange& range, const TuLevels& tu) {
  CuSyntax syntax(rateEst_, site_);
  const int tuDepth = range.TuDepth(job.node);
  if (!tu.IsCoded()) return syntax.CodeLumaCbf(tuDepth, false);

  syntax.CodeTransformSplitFlag(range, job.node, false);
  if (tuDepth == 0) {
    syntax.CodeChromaCbf(tuDepth, false);
    syntax.CodeChromaCbf(tuDepth, false);
  }
  // At depth 0 of an inter CU the luma flag is left out: with both chroma flags zero, a decoder
  // infers that luma is coded.
  if (tuDepth > 0 || job.intraMode != kNoIntraMode) syntax.CodeLumaCbf(tuDepth, true);
  if (site_.params.cuQpDeltaEnabled) syntax.CodeQpDelta(job.node.absPartIdx, site_.qp);
  CodeResidual(rateEst_, tu, site_.pps);
}

void TuCoder::TransformAndQuantize(int16_t* coefs, TuLevels& tu, bool useDst) const {
  FwdTransform(coefs, tu.log2Size, useDst);
  Quant(coefs, tu);
  if (tu.IsCoded()) Dequant(tu, coefs);
}

void TuCoder::Quant(const int16_t* coefs, TuLevels& tu) const {
  const H265EncoderParams& params = site_.params;
  const QuantStep& step = steps_[tu.chroma];
  if (params.rdoq && (!tu.chroma || params.rdoqChroma)) {
    const RdoqSettings settings{site_.slice->rd.lambda, params.rdoqCoefGroups, params.signDataHiding};
    // The prices come from the contexts as the coding so far has left them, so the same
    // coefficients can give other levels after another trial.
    return RdoQuantize(coefs, tu, step, rateEst_.contexts, settings);
  }

  const int shift = step.Shift(tu.log2Size);
  // One step is 1 << shift, so the offset is 171/512 or 85/512 of it: level 1 starts at 341/512,
  // about 0.67 of a step, in an intra slice and at 427/512, about 0.83, in others. The shift must
  // be at least 9.
  const int offset = (site_.IsIntraSlice() ? kIntraSliceRounding : kInterSliceRounding) << (shift - 9);
  if (!params.signDataHiding) {
    Kernels().QuantFwd(coefs, tu.levels, tu.Area(), step.scale, offset, shift);
    return tu.FindCodedGroups();
  }
  alignas(64) int32_t remainders[kMaxTuArea];
  const int sum = Kernels().QuantFwdDelta(coefs, tu.levels, remainders, tu.Area(), step.scale, offset, shift);
  // `SignDataHiding` walks the coded groups, so they must be found first. Hiding takes two
  // non-zero levels more than three scan positions apart, so a sum of one leaves it nothing to do.
  if (sum > 0) tu.FindCodedGroups();
  if (sum > 1) SignDataHiding(tu, coefs, remainders);
}

void TuCoder::Dequant(const TuLevels& tu, int16_t* coefs) const {
  // The added term is half the divisor: a 4x4 block adds 1 and shifts by 1, a 32x32 block adds 8
  // and shifts by 4.
  const int shift = tu.log2Size - 1;
  QuantInv(tu.levels, coefs, tu.Area(), steps_[tu.chroma].inverseScale, 1 << (shift - 1), shift);
}

}  // namespace H265Enc
