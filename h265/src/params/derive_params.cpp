/*
 * Turns completed settings into the numbers and modes that the encoder works with. `DeriveParams`
 * first rejects combinations that cannot be coded, then resets the parameters and fills them group
 * by group. The groups build on each other through `params`: the picture size gives the CTU grid,
 * which bounds the transform units, the threads and the partition modes. GPU pre-analysis then
 * overrides some of the results, and the split thresholds come last.
 */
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

// Unset and off both read as false, so a caller that must tell them apart, as for `Wpp`, has to
// test for unset itself.
constexpr bool IsOn(uint16_t option) { return option == kOptionOn; }

// The host's codes for the options that choose among ways, as "R265" documents them. A code that it does not list
// keeps the meaning that it has always had.
template <typename Way>
struct WayCode {
  uint16_t code;
  Way way;
};

// The first match wins, and every other code, 0 included, gives `unlisted`. Each caller picks that
// fallback, so it need not be the way of code 1: a `SubPelSearchMode` of 7 means diamonds, an
// `IntegerSearchMode` of 2 means none.
template <typename Way, size_t kCount>
constexpr Way WayOf(uint16_t code, const WayCode<Way> (&codes)[kCount], Way unlisted) {
  for (const WayCode<Way>& listed : codes) {
    if (listed.code == code) return listed.way;
  }
  return unlisted;
}

constexpr WayCode<IntraRdCandidateRule> kIntraRdCandidateRules[] = {
    {1, IntraRdCandidateRule::kAlways}, {2, IntraRdCandidateRule::kNever}, {3, IntraRdCandidateRule::kInIntraSlices}};
constexpr WayCode<SkipSplitRule> kSkipSplitRules[] = {{1, SkipSplitRule::kTrySplit},
                                                      {2, SkipSplitRule::kNeverSplitSkipped}};
constexpr WayCode<SaoTypes> kSaoTypes[] = {{1, SaoTypes::kEdgeAndBand}, {2, SaoTypes::kEdgeOnly}};
constexpr WayCode<IntegerSearchMode> kIntegerSearchModes[] = {{1, IntegerSearchMode::kPattern},
                                                              {100, IntegerSearchMode::kFull}};
constexpr WayCode<SubPelSearchMode> kSubPelSearchModes[] = {{1, SubPelSearchMode::kNone},
                                                            {2, SubPelSearchMode::kHalfSampleSquare},
                                                            {3, SubPelSearchMode::kSquares},
                                                            {4, SubPelSearchMode::kDiamonds},
                                                            {5, SubPelSearchMode::kDoubleDiamonds}};

// Codes are read as levels here: above 3 as 2, below 1 as 1.
template <typename Way>
constexpr Way LevelOf(uint16_t code, Way one, Way two, Way three) {
  if (code == 3) return three;
  return code >= 2 ? two : one;
}

// 1 all modes, 2 the even ones, 3 the GPU's, which only GPU pre-analysis has to offer. The low byte of any other code
// is the step from one measured mode to the next, and a step of 0 measures them all.
void DeriveIntraCandidateSource(uint16_t code, H265EncoderParams& params) {
  constexpr uint16_t kEvenModes = 2;
  constexpr uint16_t kGpu = 3;
  const int step = code & UINT8_MAX;
  params.intraCandidateSource = code == kEvenModes ? IntraCandidateSource::kEvenModes : IntraCandidateSource::kAllModes;
  // Code 2 also keeps its low byte, so the even modes come with a step of 2. Code 260 has the low
  // byte 4 and measures every fourth mode; 256 has 0 and measures all. Code 3 falls back to all
  // modes with a step of 1, until `UseGpuPreAnalysis` replaces the source.
  params.intraModeStep = code == kGpu || step == 0 ? 1 : step;
}

// The depth counts CU sizes, the CTU's included: log2 6 with a depth of 3 allows 64, 32 and 16,
// and 6 + 1 - 3 = 4.
int Log2MinCuSize(const zvxExtHevcEncOptions& options) { return options.Log2MaxCuSize + 1 - options.MaxCuDepth; }

// H.265 7.4.3.2. Query cannot tell, because any of these sizes may come from the preset.
bool BlockSizesAgree(const zvxExtHevcEncOptions& options) {
  // The smallest TU must be strictly smaller than the smallest CU: with 16x16 CUs, log2 4, it may
  // be 8x8 at most. The chain also keeps the smallest TU within the CTU, so that `partDepth`
  // cannot become negative and its shifts stay valid.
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
  // The host gives a rectangle, the parameters hold the margins around it. A height of 1088 with
  // `cropY` 0 and `cropHeight` 1080 leaves 8 rows at the bottom. A crop size of 0 is unset and
  // cuts nothing on that side.
  params.cropRight = format.cropWidth != 0 ? format.width - format.cropX - format.cropWidth : 0;
  params.cropBottom = format.cropHeight != 0 ? format.height - format.cropY - format.cropHeight : 0;
  params.frameRateNum = format.frameRateNumerator;
  params.frameRateDen = format.frameRateDenominator;
  params.aspectWidth = format.aspectRatioWidth;
  params.aspectHeight = format.aspectRatioHeight;
  params.profile = codec.profile;
  // The host's level field also carries the High tier flag, which is split off here.
  params.level = codec.level & ~kLevelHighTier;
  params.highTier = codec.level & kLevelHighTier;
}

void DeriveCodingUnits(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.log2CtuSize = options.Log2MaxCuSize;
  params.ctuSize = 1 << params.log2CtuSize;
  // CTUs that reach past the right or bottom edge count in full: 1280x720 with 64x64 CTUs has 20
  // columns and, from 11.25, 12 rows, so 240 CTUs.
  params.ctuColumns = DivideUp(params.width, params.ctuSize);
  params.ctuRows = DivideUp(params.height, params.ctuSize);
  params.ctuCount = params.ctuColumns * params.ctuRows;
  // From here on a depth is a number of splits, one less than the option's number of sizes.
  params.maxCuDepth = options.MaxCuDepth - 1;
  params.log2MinCuSize = Log2MinCuSize(options);
  params.minCuSize = 1 << params.log2MinCuSize;
}

void DeriveTransformUnits(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.log2MaxTuSize = options.Log2MaxTuSize;
  params.log2MinTuSize = options.Log2MinTuSize;
  // A part is a square of the smallest TU size, the unit into which the CTU is divided. A 64x64
  // CTU with 4x4 TUs has a depth of 6 - 2 = 4 and 2^8 = 256 parts.
  params.partSize = 1 << params.log2MinTuSize;
  params.partDepth = params.log2CtuSize - params.log2MinTuSize;
  params.log2NumPartsInCtu = 2 * params.partDepth;
  params.numPartsInCtu = 1 << params.log2NumPartsInCtu;
  // Between the CTU and one part there are only `partDepth` + 1 sizes, so a larger depth has
  // nothing left to split.
  params.maxTuDepthIntra = std::min<int>(options.MaxTuDepthIntra, params.partDepth + 1);
  params.maxTuDepthInter = std::min<int>(options.MaxTuDepthInter, params.partDepth + 1);
}

void DeriveGop(const zvxCodecConfig& codec, const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.gopSize = codec.gopSize;
  params.gopRefDist = codec.gopRefDistance;
  params.idrInterval = codec.idrInterval;
  params.closedGop = codec.gopFlags & kGopClosed;
  params.fixedGopPattern = codec.gopFlags & kGopFixedPattern;
  // At a distance of 2 a single B frame lies between two references, which leaves nothing to
  // arrange in layers.
  params.bPyramid = params.gopRefDist > 2 && IsOn(options.BPyramid);
  params.pFramesAsB = IsOn(options.PFramesAsB);
  params.numRefFrames = codec.refFrameCount;
  // The long cycle needs both a GOP without B frames and more than one reference; otherwise every
  // P frame is treated alike.
  params.pCycleLength = params.gopRefDist > 1 || params.numRefFrames == 1 ? 1 : kLongPCycle;
  params.numRefsList1 = params.bPyramid ? params.numRefFrames : 1;
  params.numRefsList0FlatB = 1;
  params.maxReferences = std::max(params.numRefFrames, kMinMaxReferences);
  params.requiredFutureRefs = 1;
  // Under other methods these fields hold rates, not QPs, and must not be read as such.
  if (codec.rateControlMethod == kRateControlConstantQp) {
    params.qpI = codec.qpI;
    params.qpP = codec.qpP;
    params.qpB = codec.qpB;
  }
}

void DeriveThreads(const zvxCodecConfig& codec, const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.numSlices = codec.sliceCount;
  // An unset option follows the thread count, while an explicit off holds even with many threads.
  params.wpp = IsOn(options.Wpp) || (options.Wpp == kOptionUnset && codec.threadCount > 1);
  // Each row of a wavefront runs two CTUs behind the one above.
  const int wavefrontLength = std::min(params.ctuRows, (params.ctuColumns + 1) / 2);
  // That lag lets only half the columns, rounded up, be busy at once. With 20 columns and 12 rows
  // the limit is min(12, 21 / 2) = 10, so 16 threads become 10. Without a wavefront there is one
  // thread, whatever the host asked for.
  params.numThreads = params.wpp ? std::clamp<int>(codec.threadCount, 1, wavefrontLength) : 1;
  // This reads the limited thread count, so a picture too small for a second thread also gets row
  // mode.
  params.rowMode = params.numThreads == 1 || params.numSlices > 1;
}

void DeriveTools(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  params.partitionModes =
      LevelOf(options.PartitionModes, PartitionModes::kSquare, PartitionModes::kSymmetric, PartitionModes::kAsymmetric);
  if (params.partitionModes == PartitionModes::kAsymmetric) {
    // Fills depths 0 to `maxCuDepth` - 1 and leaves out the smallest CU, for which H.265 has no
    // asymmetric partitions. With CUs of 64, 32 and 16, only 64 and 32 get them.
    std::fill_n(params.ampAtDepth.begin(), params.maxCuDepth, true);
  }
  params.temporalMvp = IsOn(options.TemporalMvp);
  params.signDataHiding = IsOn(options.SignDataHiding);
  params.deblocking = IsOn(options.Deblocking);
  params.sao = IsOn(options.Sao);
  params.saoTypes = WayOf(options.SaoTypes, kSaoTypes, SaoTypes::kEdgeOnly);
  // One quantization group spans the whole CTU.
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
  params.skipSplitRule = WayOf(options.SkipSplitRule, kSkipSplitRules, SkipSplitRule::kTrySplit);
  params.splitExitThreshold = options.SplitExitThreshold;
  params.intraPrescreenRatio = options.IntraPrescreenRatio;
  params.intraRdCandidateRule =
      WayOf(options.IntraRdCandidateRule, kIntraRdCandidateRules, IntraRdCandidateRule::kNever);
  params.motionSearchSatd = LevelOf(options.MotionSearchSatd, MotionSearchSatd::kNowhere, MotionSearchSatd::kSubSamples,
                                    MotionSearchSatd::kEverywhere);
  params.integerSearchMode = WayOf(options.IntegerSearchMode, kIntegerSearchModes, IntegerSearchMode::kNone);
  params.subPelSearchMode = WayOf(options.SubPelSearchMode, kSubPelSearchModes, SubPelSearchMode::kDiamonds);
  params.biSearchIterations = options.BiSearchIterations;
}

void DeriveIntraCandidates(const zvxExtHevcEncOptions& options, H265EncoderParams& params) {
  DeriveIntraCandidateSource(options.IntraCandidateSource, params);

  for (int log2Size = 0; log2Size <= kMaxLog2CtuSize; ++log2Size) {
    // An unset option takes the fallback, and either is then cut to the limit. Sizes below the
    // smallest TU have no entry in the options, and the test keeps the index from going negative.
    // The limits never exceed 35, so the result fits its 8 bits.
    const auto count = [&](const uint16_t(&option)[kIntraBlockSizeCount], int fallback, int limit) {
      const int given = log2Size >= kMinLog2TuSize ? option[log2Size - kMinLog2TuSize] : kOptionUnset;
      return static_cast<uint8_t>(std::min(given != kOptionUnset ? given : fallback, limit));
    };
    const bool upTo8x8 = log2Size <= 3;
    const uint8_t stage1 = count(options.IntraCandidatesStage1, kAngularModeCount, kAngularModeCount);
    // Each stage chooses from what the one before it kept, with planar and DC joining after stage
    // 1. For 8x8 with a stage-1 count of 4 and the rest unset, stage 2 gets min(8, 4 + 2) = 6 and
    // stage 3 gets min(4, 6) = 4.
    const uint8_t stage2 = count(options.IntraCandidatesStage2, upTo8x8 ? 8 : 4, stage1 + kPlanarAndDc);
    params.intraCandidatesStage1[log2Size] = stage1;
    params.intraCandidatesStage2[log2Size] = stage2;
    params.intraCandidatesStage3[log2Size] = count(options.IntraCandidatesStage3, upTo8x8 ? 4 : 2, stage2);
  }
}

// Overrides what `DeriveTools` and `DeriveIntraCandidates` have set, so it has to run after both.
// A single candidate goes through each stage at every block size, whatever counts the host gave.
void UseGpuPreAnalysis(H265EncoderParams& params) {
  params.gpuPreAnalysis = true;
  params.intraCandidateSource = IntraCandidateSource::kGpu;
  params.signDataHiding = false;
  params.saoTypes = SaoTypes::kEdgeOnly;
  params.intraCandidatesStage1.fill(1);
  params.intraCandidatesStage2.fill(1);
  params.intraCandidatesStage3.fill(1);
}

}  // namespace

zvxStatusCode DeriveParams(const zvxVideoConfig& config, const zvxExtHevcEncOptions& options,
                           H265EncoderParams& params) {
  const zvxCodecConfig& codec = config.codec;
  // These are tested before `params` is reset, so a failure leaves the caller's parameters as they
  // were. The slices are counted against the final CTU size, which may come from a preset: 240
  // CTUs allow at most 240 slices.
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
  // Runs last, so that it gets the parameters with all the groups and the GPU's overrides in
  // place.
  FillSplitThresholds(codec.targetUsage, options, params);
  return ZVX_OK;
}

}  // namespace H265Enc
