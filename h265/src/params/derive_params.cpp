#include "h265/src/params/derive_params.h"

#include <algorithm>

#include "h265/src/params/config_fields.h"
#include "h265/src/params/split_thresholds.h"
#include "primitives/rounding.h"

namespace H265Enc {
namespace {

constexpr int kAngularModeCount = 33;
constexpr int kPlanarAndDc = 2;
constexpr int kLongPCycle = 4;
constexpr int kMinMaxReferences = 6;

constexpr bool IsOn(uint16_t option) { return option == kOptionOn; }

int Log2MinCuSize(const zvxExtHevcEncOptions& options) { return options.Log2MaxCuSize + 1 - options.MaxCuDepth; }

// H.265 7.4.3.2. Query cannot tell, because any of these sizes may come from the preset.
bool BlockSizesAgree(const zvxExtHevcEncOptions& options) {
  return kMinLog2TuSize <= options.Log2MinTuSize && options.Log2MinTuSize <= options.Log2MaxTuSize &&
         options.Log2MaxTuSize <= std::min<int>(kMaxLog2TuSize, options.Log2MaxCuSize) &&
         options.Log2MinTuSize < Log2MinCuSize(options);
}

void DerivePicture(const zvxCodecConfig& codec, H265EncoderParams& params) {
  const zvxFrameFormat& format = codec.format;
  params.width = format.width;
  params.height = format.height;
  params.cropLeft = format.cropX;
  params.cropTop = format.cropY;
  params.cropRight = format.cropWidth != 0 ? format.width - format.cropX - format.cropWidth : 0;
  params.cropBottom = format.cropHeight != 0 ? format.height - format.cropY - format.cropHeight : 0;
  params.frameRateNum = format.frameRateNumerator;
  params.frameRateDen = format.frameRateDenominator;
  params.aspectWidth = format.aspectRatioWidth;
  params.aspectHeight = format.aspectRatioHeight;
  params.profile = codec.profile;
  params.level = codec.level & ~kLevelHighTier;
  params.highTier = codec.level & kLevelHighTier;
}

void DeriveCodingUnits(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.log2CtuSize = options.Log2MaxCuSize;
  params.ctuSize = 1 << params.log2CtuSize;
  params.ctuColumns = DivideUp(params.width, params.ctuSize);
  params.ctuRows = DivideUp(params.height, params.ctuSize);
  params.ctuCount = params.ctuColumns * params.ctuRows;
  params.maxCuDepth = options.MaxCuDepth - 1;
  params.log2MinCuSize = Log2MinCuSize(options);
  params.minCuSize = 1 << params.log2MinCuSize;
}

void DeriveTransformUnits(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.log2MaxTuSize = options.Log2MaxTuSize;
  params.log2MinTuSize = options.Log2MinTuSize;
  params.partSize = 1 << params.log2MinTuSize;
  params.partDepth = params.log2CtuSize - params.log2MinTuSize;
  params.log2NumPartsInCtu = 2 * params.partDepth;
  params.numPartsInCtu = 1 << params.log2NumPartsInCtu;
  params.maxTuDepthIntra = std::min<int>(options.MaxTuDepthIntra, params.partDepth + 1);
  params.maxTuDepthInter = std::min<int>(options.MaxTuDepthInter, params.partDepth + 1);
}

void DeriveGop(const zvxCodecConfig& codec, const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.gopSize = codec.gopSize;
  params.gopRefDist = codec.gopRefDistance;
  params.idrInterval = codec.idrInterval;
  params.closedGop = codec.gopFlags & kGopClosed;
  params.fixedGopPattern = codec.gopFlags & kGopFixedPattern;
  params.bPyramid = params.gopRefDist > 2 && IsOn(options.BPyramid);
  params.pFramesAsB = IsOn(options.PFramesAsB);
  params.numRefFrames = codec.refFrameCount;
  params.pCycleLength = params.gopRefDist > 1 || params.numRefFrames == 1 ? 1 : kLongPCycle;
  params.numRefsList1 = params.bPyramid ? params.numRefFrames : 1;
  params.numRefsList0FlatB = 1;
  params.maxReferences = std::max(params.numRefFrames, kMinMaxReferences);
  params.requiredFutureRefs = 1;
  if (codec.rateControlMethod == kRateControlConstantQp) {
    params.qpI = codec.qpI;
    params.qpP = codec.qpP;
    params.qpB = codec.qpB;
  }
}

void DeriveThreads(const zvxCodecConfig& codec, const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.numSlices = codec.sliceCount;
  params.wpp = IsOn(options.Wpp) || (options.Wpp == kOptionUnset && codec.threadCount > 1);
  // Each row of a wavefront runs two CTUs behind the one above.
  const int wavefrontLength = std::min(params.ctuRows, (params.ctuColumns + 1) / 2);
  params.numThreads = params.wpp ? std::clamp<int>(codec.threadCount, 1, wavefrontLength) : 1;
  params.rowMode = params.numThreads == 1 || params.numSlices > 1;
}

void DeriveTools(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.partitionModes = options.PartitionModes;
  if (params.partitionModes == kPartitionsAsymmetric) std::fill_n(params.ampAtDepth.begin(), params.maxCuDepth, true);
  params.temporalMvp = IsOn(options.TemporalMvp);
  params.signDataHiding = IsOn(options.SignDataHiding);
  params.deblocking = IsOn(options.Deblocking);
  params.sao = IsOn(options.Sao);
  params.saoTypes = options.SaoTypes;
  params.quantGroupSize = params.ctuSize;
}

void DeriveSearch(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.rdoq = IsOn(options.Rdoq);
  params.rdoqChroma = IsOn(options.RdoqChroma);
  params.rdoqCoefGroups = IsOn(options.RdoqCoefGroups);
  params.chromaIntraSearch = IsOn(options.ChromaIntraSearch);
  params.chromaRd = IsOn(options.ChromaRd);
  params.earlySkip = IsOn(options.EarlySkip);
  params.zeroCbfEarlyExit = IsOn(options.ZeroCbfEarlyExit);
  params.satdPartDecision = IsOn(options.SatdPartDecision);
  params.collocatedDepthLimit = IsOn(options.CollocatedDepthLimit);
  params.skipSplitRule = options.SkipSplitRule;
  params.splitExitThreshold = options.SplitExitThreshold;
  params.intraPrescreenRatio = options.IntraPrescreenRatio;
  params.intraRdCandidateRule = options.IntraRdCandidateRule;
  params.motionSearchSatd = options.MotionSearchSatd;
  params.integerSearchMode = options.IntegerSearchMode;
  params.subPelSearchMode = options.SubPelSearchMode;
  params.biSearchIterations = options.BiSearchIterations;
}

void DeriveIntraCandidates(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  // The low byte is the step from one measured mode to the next, and only the GPU's pass has candidates to offer.
  const int source = options.IntraCandidateSource;
  params.intraCandidateSource = source == kIntraSourceGpu || (source & UINT8_MAX) == 0 ? kIntraSourceAllModes : source;

  for (int log2Size = 0; log2Size <= kMaxLog2CtuSize; ++log2Size) {
    const auto count = [&](const uint16_t(&option)[kIntraBlockSizeCount], int fallback, int limit) {
      const int given = log2Size >= kMinLog2TuSize ? option[log2Size - kMinLog2TuSize] : kOptionUnset;
      return static_cast<uint8_t>(std::min(given != kOptionUnset ? given : fallback, limit));
    };
    const bool upTo8x8 = log2Size <= 3;
    const uint8_t stage1 = count(options.IntraCandidatesStage1, kAngularModeCount, kAngularModeCount);
    const uint8_t stage2 = count(options.IntraCandidatesStage2, upTo8x8 ? 8 : 4, stage1 + kPlanarAndDc);
    params.intraCandidatesStage1[log2Size] = stage1;
    params.intraCandidatesStage2[log2Size] = stage2;
    params.intraCandidatesStage3[log2Size] = count(options.IntraCandidatesStage3, upTo8x8 ? 4 : 2, stage2);
  }
}

void UseGpuPreAnalysis(H265EncoderParams& params) {
  params.gpuPreAnalysis = true;
  params.intraCandidateSource = kIntraSourceGpu;
  params.signDataHiding = false;
  params.saoTypes = kSaoEdgeOnly;
  params.intraCandidatesStage1.fill(1);
  params.intraCandidatesStage2.fill(1);
  params.intraCandidatesStage3.fill(1);
}

}  // namespace

zvxStatusCode DeriveParams(const zvxVideoConfig& config, const zvxExtHevcEncOptions& options,
                           H265EncoderParams& params) {
  const zvxCodecConfig& codec = config.codec;
  if (codec.gopRefDistance == 0 || !BlockSizesAgree(options) ||
      codec.sliceCount > BlocksCovering(codec.format, options.Log2MaxCuSize)) {
    return ZVX_E_INVALID_CONFIG;
  }
  params = {};
  DerivePicture(codec, params);
  DeriveCodingUnits(options, params);
  DeriveTransformUnits(options, params);
  DeriveGop(codec, options, params);
  DeriveThreads(codec, options, params);
  DeriveTools(options, params);
  DeriveSearch(options, params);
  DeriveIntraCandidates(options, params);
  if (IsOn(options.GpuPreAnalysis)) UseGpuPreAnalysis(params);
  FillSplitThresholds(codec.targetUsage, options, params);
  return ZVX_OK;
}

}  // namespace H265Enc
