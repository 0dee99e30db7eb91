// One slice of the frame being coded: its header's values (H.265 7.3.6) and the multipliers of its decisions.
#pragma once

#include <array>

#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/motion_vector.h"

namespace H265Enc {

// The values of slice_type.
enum class SliceType { kB = 0, kP = 1, kI = 2 };

struct RdLambdaSet {
  double lambda = 0;        // squared error per 1/256 bit, for intra and inter decisions alike
  double motionLambda = 0;  // absolute error per bit
  double chromaWeight = 1;
};

// The slices of a frame differ in their CTU addresses alone.
struct H265Slice {
  static constexpr int kOwnRps = -1;

  SliceType type = SliceType::kI;
  int firstCtuAddr = 0;
  int lastCtuAddr = 0;
  int qp = 0;
  bool idr = false;
  int pocLsb = 0;

  H265ShortTermRps rps;
  int spsRpsIndex = kOwnRps;                  // where the SPS lists `rps`; the header spells out a set of its own
  std::array<int, kNumRefLists> numRefIdx{};  // active references; 0 for a list that the slice type lacks
  bool temporalMvp = false;
  bool mvdL1Zero = false;
  bool collocatedFromL0 = false;
  int collocatedRefIdx = 0;

  bool saoLuma = false;
  bool saoChroma = false;
  bool deblockingDisabled = false;
  int betaOffsetDiv2 = 0;
  int tcOffsetDiv2 = 0;
  bool loopFilterAcrossSlices = true;

  RdLambdaSet rd;
};

}  // namespace H265Enc
