// The one record from which the frame loop and the CTU coders read their configuration. `DeriveParams` fills it from
// the host's settings.
#pragma once

#include <array>
#include <cstdint>

namespace H265Enc {

inline constexpr int kMaxQp = 51;
inline constexpr int kMinLog2CuSize = 3;
inline constexpr int kMinLog2CtuSize = 4;
inline constexpr int kMaxLog2CtuSize = 6;
inline constexpr int kMinLog2TuSize = 2;
inline constexpr int kMaxLog2TuSize = 5;
inline constexpr int kMaxGopRefDist = 8;
inline constexpr int kMaxRefFrames = 4;

// The ways among which the coding options choose. `DeriveParams` translates the host's codes for them, once.

// The inter partitions that a CU tries besides 2Nx2N, and NxN at the smallest size.
enum class PartitionModes { kSquare, kSymmetric, kAsymmetric };

// Where the intra search gets the angular modes that it ranks.
enum class IntraCandidateSource {
  kAllModes,   // all predicted at once, every `intraModeStep`-th measured
  kEvenModes,  // the even ones predicted at once and measured, then the odd neighbours of the best
  kGpu,        // those that GPU pre-analysis proposes, predicted one by one
};

// Where intra modes get a second coding trial, with a search of the transform tree.
enum class IntraRdCandidateRule { kNever, kAlways, kInIntraSlices };

// Whether the split of a CU whose best mode is skip is tried.
enum class SkipSplitRule { kTrySplit, kNeverSplitSkipped };

// The SAO types that a CTU tries.
enum class SaoTypes { kEdgeAndBand, kEdgeOnly };

// Where the motion search measures by SATD instead of SAD.
enum class MotionSearchSatd { kNowhere, kSubSamples, kEverywhere };

// The whole-sample motion search.
enum class IntegerSearchMode {
  kNone,     // the best start stays
  kPattern,  // an expanding pattern
  kFull,     // every position within 64 samples
};

// The sub-sample motion search.
enum class SubPelSearchMode {
  kNone,
  kHalfSampleSquare,  // a square of half samples
  kSquares,           // a square of half samples, then one of quarter samples
  kDiamonds,          // a diamond of each
  kDoubleDiamonds,    // two diamonds of each
};

// The depths of the quad-tree from a 64x64 CTU down to a 4x4 block.
inline constexpr int kQuadTreeDepths = kMaxLog2CtuSize - kMinLog2TuSize + 1;

// The costs below which the split of a block is not tried, or 0: [QP][0 intra, 1 inter][depth below the CTU].
using SplitThresholds = std::array<std::array<std::array<double, kQuadTreeDepths>, 2>, kMaxQp + 1>;

// Indexed by log2 of the block size.
using IntraCandidateCounts = std::array<uint8_t, kMaxLog2CtuSize + 1>;

struct H265EncoderParams {
  // The picture, in luma samples. The size is a multiple of 16 and of the smallest CU; the crops are even.
  int width = 0;
  int height = 0;
  int cropLeft = 0;
  int cropTop = 0;
  int cropRight = 0;
  int cropBottom = 0;
  uint32_t frameRateNum = 0;
  uint32_t frameRateDen = 0;
  int aspectWidth = 0;
  int aspectHeight = 0;
  int profile = 0;
  int level = 0;  // ten times the level number
  bool highTier = false;

  // The CTU grid.
  int log2CtuSize = 0;
  int ctuSize = 0;
  int ctuColumns = 0;
  int ctuRows = 0;
  int ctuCount = 0;

  // Coding units. One at depth d may split while d < maxCuDepth.
  int maxCuDepth = 0;  // the depth of the smallest CU: the number of CU sizes less one
  int log2MinCuSize = 0;
  int minCuSize = 0;

  // Transform units. The depths count sizes: each is the SPS's max_transform_hierarchy_depth plus one.
  int log2MaxTuSize = 0;
  int log2MinTuSize = 0;  // below log2MinCuSize
  int maxTuDepthIntra = 0;
  int maxTuDepthInter = 0;

  // A part, the unit of the coding data, is a square of the smallest transform size.
  int partSize = 0;   // 1 << log2MinTuSize
  int partDepth = 0;  // quad-tree levels from the CTU down to one part; above maxCuDepth
  int log2NumPartsInCtu = 0;
  int numPartsInCtu = 0;

  // The group of pictures.
  int gopSize = 0;
  int gopRefDist = 0;  // from one I or P frame to the next
  int idrInterval = 0;
  bool closedGop = false;
  bool fixedGopPattern = false;  // outside a pyramid, B frames never turn into P frames
  bool bPyramid = false;         // only with a distance of 4 or 8
  bool pFramesAsB = false;
  int pCycleLength = 0;  // the period of the P frames' reference pattern and QP offsets: 1 or 4
  int numRefFrames = 0;
  int numRefsList1 = 0;
  int numRefsList0FlatB = 0;  // list 0 of B frames outside a pyramid
  int maxReferences = 0;      // with this many references in the DPB, a slice's own RPS drops one
  int requiredFutureRefs = 0;

  // The QPs of constant-QP coding; 0 under rate control.
  int qpI = 0;
  int qpP = 0;
  int qpB = 0;

  // Slices and threads.
  int numSlices = 0;  // at most ctuCount
  bool wpp = false;
  int numThreads = 0;
  bool rowMode = false;  // a worker takes whole CTU rows; otherwise single CTUs in wavefront order

  // Coding tools.
  PartitionModes partitionModes = PartitionModes::kSquare;
  std::array<bool, kQuadTreeDepths> ampAtDepth{};
  bool temporalMvp = false;
  bool signDataHiding = false;
  bool deblocking = false;
  bool sao = false;
  SaoTypes saoTypes = SaoTypes::kEdgeOnly;
  bool cuQpDeltaEnabled = false;
  int cuQpDeltaDepth = 0;
  int quantGroupSize = 0;  // in luma samples

  // The search. `zvxExtHevcEncOptions` explains the options of the same names.
  bool rdoq = false;
  bool rdoqChroma = false;
  bool rdoqCoefGroups = false;
  bool chromaIntraSearch = false;
  bool chromaRd = false;
  bool earlySkip = false;
  bool zeroCbfEarlyExit = false;
  bool satdPartDecision = false;
  bool collocatedDepthLimit = false;
  bool gpuPreAnalysis = false;
  SkipSplitRule skipSplitRule = SkipSplitRule::kTrySplit;
  int splitExitThreshold = 0;
  int intraPrescreenRatio = 0;
  IntraRdCandidateRule intraRdCandidateRule = IntraRdCandidateRule::kNever;
  IntraCandidateSource intraCandidateSource = IntraCandidateSource::kAllModes;  // kGpu only with gpuPreAnalysis
  int intraModeStep = 1;                                                        // 1 to 255; 2 with kEvenModes
  IntraCandidateCounts intraCandidatesStage1{};                                 // 1 to 33
  IntraCandidateCounts intraCandidatesStage2{};                                 // 1 to stage 1 + 2
  IntraCandidateCounts intraCandidatesStage3{};                                 // 1 to stage 2
  MotionSearchSatd motionSearchSatd = MotionSearchSatd::kNowhere;
  IntegerSearchMode integerSearchMode = IntegerSearchMode::kNone;
  SubPelSearchMode subPelSearchMode = SubPelSearchMode::kDiamonds;
  int biSearchIterations = 0;
  SplitThresholds cuSplitThresholds{};
  SplitThresholds tuSplitThresholds{};
};

}  // namespace H265Enc
