// The CABAC context states of one substream: their layout, initial values and transitions (H.265 clause 9.3).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace H265Enc {

// valMps << 6 | pStateIdx. A type of its own, because the compiler must assume that a byte store changes anything.
enum class ContextState : uint8_t {};

inline constexpr int kContextStateCount = 128;
inline constexpr int kMpsShift = 6;

// The first context of each syntax element; the context increment is added to it.
enum CabacContextOffsets {
  kCtxCbfLuma = 0,
  kCtxCbfChroma = 5,
  kCtxRqtRootCbf = 10,
  kCtxLastX = 11,
  kCtxLastY = 41,
  kCtxCodedSubBlock = 71,
  kCtxSigCoeff = 75,
  kCtxGreater1 = 117,
  kCtxGreater2 = 141,
  kCtxSplitTransform = 147,
  kCtxTransformSkip = 150,
  kCtxTransquantBypass = 152,
  kCtxSplitCu = 153,
  kCtxSkip = 156,
  kCtxMergeFlag = 159,
  kCtxMergeIdx = 160,
  kCtxPartMode = 161,
  kCtxPartModeAmp = 165,
  kCtxPredMode = 166,
  kCtxPrevIntraLuma = 167,
  kCtxIntraChroma = 168,
  kCtxInterPredIdc = 170,
  kCtxMvd = 175,
  kCtxRefIdx = 177,
  kCtxCuQpDelta = 179,
  kCtxMvpFlag = 183,
  kCtxSaoMerge = 185,
  kCtxSaoType = 186,
  kCtxTerminate = 187,  // stays in state 63, where a regular bin is coded as the terminate bin of H.265
  kContextCount = 188,
};

// Copied whole for wavefronts and around every alternative that a decision tries.
struct alignas(16) CabacContexts : std::array<ContextState, kContextCount> {};

// `initType` is 0 for I, 1 for P and 2 for B slices.
void InitCabacContexts(CabacContexts& contexts, int initType, int sliceQp);

// [state][bin] -> the state after the bin (H.265 table 9-53).
inline constexpr auto kCabacTransitions = [] {
  constexpr uint8_t kAfterLps[64] = {0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12,
                                     13, 13, 15, 15, 16, 16, 18, 18, 19, 19, 21, 21, 22, 22, 23, 24,
                                     24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30, 31, 32, 32, 33,
                                     33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63};
  std::array<std::array<ContextState, 2>, kContextStateCount> next{};
  for (int state = 0; state < kContextStateCount; ++state) {
    const int mps = state >> kMpsShift, index = state & 63;
    next[state][mps] = ContextState(index < 62 ? state + 1 : state);
    next[state][!mps] = ContextState((index == 0 ? !mps : mps) << kMpsShift | kAfterLps[index]);
  }
  return next;
}();

constexpr ContextState NextState(ContextState state, int bin) {
  return kCabacTransitions[static_cast<unsigned>(state)][bin];
}

}  // namespace H265Enc
