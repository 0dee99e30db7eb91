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

// Values of `H265EncoderParams::partitionModes`.
inline constexpr int kPartitionsSquare = 1;
inline constexpr int kPartitionsSymmetric = 2;
inline constexpr int kPartitionsAsymmetric = 3;

// Values of `H265EncoderParams::intraCandidateSource`. Any other value n measures every n-th angular mode.
inline constexpr int kIntraSourceAllModes = 1;
inline constexpr int kIntraSourceEvenModes = 2;
inline constexpr int kIntraSourceGpu = 3;

// Values of `H265EncoderParams::saoTypes`. Any other value counts as the second.
inline constexpr int kSaoEdgeAndBand = 1;
inline constexpr int kSaoEdgeOnly = 2;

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
  int partitionModes = 0;
  std::array<bool, kQuadTreeDepths> ampAtDepth{};
  bool temporalMvp = false;
  bool signDataHiding = false;
  bool deblocking = false;
  bool sao = false;
  int saoTypes = 0;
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
  int skipSplitRule = 0;
  int splitExitThreshold = 0;
  int intraPrescreenRatio = 0;
  int intraRdCandidateRule = 0;
  int intraCandidateSource = 0;                  // its low byte is never 0; kIntraSourceGpu only with gpuPreAnalysis
  IntraCandidateCounts intraCandidatesStage1{};  // 1 to 33
  IntraCandidateCounts intraCandidatesStage2{};  // 1 to stage 1 + 2
  IntraCandidateCounts intraCandidatesStage3{};  // 1 to stage 2
  int motionSearchSatd = 0;
  int integerSearchMode = 0;
  int subPelSearchMode = 0;
  int biSearchIterations = 0;
  SplitThresholds cuSplitThresholds{};
  SplitThresholds tuSplitThresholds{};
};

}  // namespace H265Enc
