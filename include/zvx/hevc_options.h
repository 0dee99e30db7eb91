// The coding options of the HEVC encoder: the extended buffer "R265" of a `zvxVideoConfig`.
//
// An option that is 0 is unset, and the preset of the target usage decides. A host therefore zeroes the record, fills
// the header, and sets only what it cares about. `GetVideoParams` answers with the options in force.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvx/ext_buffers.h"

// The values of an option that is called a switch below.
inline constexpr uint16_t kOptionUnset = 0;
inline constexpr uint16_t kOptionOn = 16;
inline constexpr uint16_t kOptionOff = 32;

// The intra candidate counts have one entry per block size: 4x4, 8x8, 16x16, 32x32 and 64x64.
inline constexpr int kIntraBlockSizeCount = 5;

struct zvxExtHevcEncOptions {
  zvxExtBufferHeader header;

  // Log2 of the CTU size: 4, 5 or 6. Levels 5 and above do not allow 4.
  uint16_t Log2MaxCuSize;
  // The number of CU sizes, from the CTU down. The smallest is at least 8x8 and divides the width and the height.
  uint16_t MaxCuDepth;
  // Log2 of the largest transform: 2 to 5, and not above the CTU size.
  uint16_t Log2MaxTuSize;
  // Log2 of the smallest transform: from 2, not above the largest, and below the smallest CU.
  uint16_t Log2MinTuSize;
  // The number of transform sizes within an intra CU and within an inter CU: 1 to 5, and below `Log2MaxCuSize`.
  uint16_t MaxTuDepthIntra;
  uint16_t MaxTuDepthInter;
  // Switch: I slices search the chroma mode instead of following the luma mode.
  uint16_t ChromaIntraSearch;
  // Switch: hide one sign per coefficient group in the parity of its levels. GPU pre-analysis turns it off.
  uint16_t SignDataHiding;
  // Switch: rate-distortion-optimised quantisation.
  uint16_t Rdoq;
  // Switch: sample adaptive offset, for luma. More than one slice turns it off.
  uint16_t Sao;
  // How readily a cheap block is left unsplit, from 1 (always try the split) to 4: CUs of I slices, transforms, and CUs
  // of P and B slices.
  uint16_t CuSplitModel;
  uint16_t TuSplitModel;
  uint16_t CuSplitModelInter;
  // The intra modes per block size that survive the ranking by SATD (stage 2) and the first coding trial (stage 3).
  // Read in the order stage 1, stage 2, stage 3, no count may exceed one before it, nor 35.
  uint16_t IntraCandidatesStage2[kIntraBlockSizeCount];
  uint16_t IntraCandidatesStage3[kIntraBlockSizeCount];
  // Switch: wavefront parallel processing, without which one thread codes. Unset, it is on with more than one thread.
  uint16_t Wpp;
  // Switch: code P frames with B slices that look only backwards.
  uint16_t PFramesAsB;
  // Inter partitions: 1 square only, 2 also halves, 3 also the asymmetric ones.
  uint16_t PartitionModes;
  // With GPU pre-analysis: try intra only where its estimate is below this many 256ths of the inter estimate.
  uint16_t IntraPrescreenRatio;
  // Where intra modes get two coding trials, the second with a transform-tree search: 1 everywhere, 2 nowhere, 3 in
  // I slices.
  uint16_t IntraRdCandidateRule;
  // 2: a skipped CU is not split. 1: its split is tried all the same.
  uint16_t SkipSplitRule;
  // The angular modes that are ranked: 1 all, 2 the even ones and then the neighbours of the best, 3 those that GPU
  // pre-analysis proposes (all without it), a larger n every n-th.
  uint16_t IntraCandidateSource;
  // `kOptionOn`: the GPU estimates motion and gradients ahead of the mode decision.
  uint16_t GpuPreAnalysis;
  // Switch: hierarchical B frames. Needs a reference distance that is a power of two and divides the GOP size.
  uint16_t BPyramid;
  uint16_t reserved1;
  // Where the motion search measures by SATD instead of SAD: 1 nowhere, 2 at sub-sample positions, 3 everywhere.
  uint16_t MotionSearchSatd;
  // `kOptionOn`: predict motion vectors from the collocated picture. `kOptionOff`: do not.
  uint16_t TemporalMvp;
  // Switch: the deblocking filter.
  uint16_t Deblocking;
  // Switch: `Rdoq` also applies to chroma.
  uint16_t RdoqChroma;
  // Switch: `Rdoq` also tries to clear whole coefficient groups.
  uint16_t RdoqCoefGroups;
  // 1: SAO tries edge and band offsets. 2: edge offsets only.
  uint16_t SaoTypes;
  // The angular modes per block size that enter the ranking; at most 35. Unset, all do.
  uint16_t IntraCandidatesStage1[kIntraBlockSizeCount];
  // Switch: mode decisions code chroma and count its cost.
  uint16_t ChromaRd;
  // Whole-sample motion search: 1 an expanding pattern, 100 exhaustive within 64 samples, any other value none.
  uint16_t IntegerSearchMode;
  // Switch: a merge candidate that leaves no residual ends the search of its CU.
  uint16_t EarlySkip;
  // Sub-sample motion search: 1 none, 2 half samples only, 3 a square, 4 a diamond, 5 a diamond twice.
  uint16_t SubPelSearchMode;
  // The threads that share a frame. Unset, one per processor.
  uint16_t ThreadCount;
  // Switch: any inter result without coefficients ends the search of its CU.
  uint16_t ZeroCbfEarlyExit;
  // Switch: compare inter partitions by SATD, and code only the winner on trial.
  uint16_t SatdPartDecision;
  // Switch: skip CU sizes much larger than those of the collocated CTUs.
  uint16_t CollocatedDepthLimit;
  // The most rounds of the bi-prediction search; 1 takes the two best vectors as they are.
  uint16_t BiSearchIterations;
  // A CU is not split when it costs less than this many 256ths of the mean of its neighbourhood.
  uint16_t SplitExitThreshold;
  uint16_t reserved2[6];
};

static_assert(sizeof(zvxExtHevcEncOptions) == 128);
static_assert(offsetof(zvxExtHevcEncOptions, Log2MaxCuSize) == 8);
static_assert(offsetof(zvxExtHevcEncOptions, ChromaIntraSearch) == 20);
static_assert(offsetof(zvxExtHevcEncOptions, CuSplitModel) == 28);
static_assert(offsetof(zvxExtHevcEncOptions, IntraCandidatesStage2) == 34);
static_assert(offsetof(zvxExtHevcEncOptions, IntraCandidatesStage3) == 44);
static_assert(offsetof(zvxExtHevcEncOptions, Wpp) == 54);
static_assert(offsetof(zvxExtHevcEncOptions, BPyramid) == 70);
static_assert(offsetof(zvxExtHevcEncOptions, MotionSearchSatd) == 74);
static_assert(offsetof(zvxExtHevcEncOptions, IntraCandidatesStage1) == 86);
static_assert(offsetof(zvxExtHevcEncOptions, ChromaRd) == 96);
static_assert(offsetof(zvxExtHevcEncOptions, ThreadCount) == 104);
static_assert(offsetof(zvxExtHevcEncOptions, SplitExitThreshold) == 114);
