// Counts what bins would cost without writing them. It takes the same calls as the CABAC side of `H265Bitstream`, so
// the syntax is written once, as templates over either.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/entropy/cabac_contexts.h"

namespace H265Enc {

// Bit counts are in 1/256 bit.
inline constexpr int kOneBit = 256;

// By pStateIdx: the cost of the more probable symbol, then of the less probable one.
inline constexpr std::array<uint16_t, kContextStateCount> kCabacBitCost = {
    246,  232,  220,  206,  192,  179,  167,  157,  148,  138,  129,  122,  115,  108,  102,  96,   90,   85,   80,
    75,   72,   67,   64,   60,   57,   54,   51,   48,   45,   43,   41,   39,   36,   35,   33,   31,   30,   28,
    26,   25,   24,   23,   21,   20,   19,   18,   17,   16,   15,   15,   14,   13,   13,   12,   11,   11,   10,
    9,    9,    9,    8,    8,    7,    2,    266,  282,  296,  314,  334,  353,  373,  391,  410,  430,  450,  468,
    488,  507,  526,  545,  566,  584,  603,  624,  641,  662,  679,  700,  720,  738,  757,  776,  796,  813,  835,
    852,  874,  893,  912,  933,  948,  967,  987,  1008, 1024, 1044, 1065, 1087, 1106, 1120, 1141, 1164, 1180, 1198,
    1216, 1237, 1249, 1280, 1294, 1313, 1338, 1358, 1366, 1385, 1409, 1430, 1451, 1928};

// [state][bin]: all that counting a bin needs, in one place.
struct BinStep {
  uint16_t cost;
  ContextState next;
};
inline constexpr auto kBinSteps = [] {
  std::array<std::array<BinStep, 2>, kContextStateCount> steps{};
  for (int state = 0; state < kContextStateCount; ++state) {
    for (int bin = 0; bin < 2; ++bin) {
      steps[state][bin] = {kCabacBitCost[state ^ bin << kMpsShift], NextState(ContextState(state), bin)};
    }
  }
  return steps;
}();

constexpr int BinCost(ContextState state, unsigned bin) { return kBinSteps[static_cast<unsigned>(state)][bin].cost; }

class H265RateEstimator {
 public:
  void EncodeBin(int context, int bin) {
    const BinStep& step = kBinSteps[static_cast<unsigned>(contexts[context])][static_cast<unsigned>(bin)];
    bits_ += step.cost;
    contexts[context] = step.next;
  }
  void EncodeBypass(int /*bin*/) { bits_ += kOneBit; }
  void EncodeBypassBins(uint32_t /*value*/, int count) { bits_ += kOneBit * count; }

  // The bits counted since the last call.
  int TakeBits() {
    const int bits = bits_;
    bits_ = 0;
    return bits;
  }

  CabacContexts contexts{};

 private:
  int bits_ = 0;
};

}  // namespace H265Enc
