// One slice of the frame being coded: its header's values and the multipliers of its decisions.
#pragma once

#include <array>

#include "h265/src/picture/motion_vector.h"

namespace H265Enc {

// The values of slice_type.
enum class SliceType { kB = 0, kP = 1, kI = 2 };

struct RdLambdaSet {
  double lambda = 0;        // squared error per 1/256 bit, for intra and inter decisions alike
  double motionLambda = 0;  // absolute error per bit
  double chromaWeight = 1;
};

struct H265Slice {
  SliceType type = SliceType::kI;
  int firstCtuAddr = 0;
  int lastCtuAddr = 0;
  int qp = 0;
  std::array<int, kNumRefLists> numRefIdx{};  // active references; 0 for a list that the slice type lacks
  bool mvdL1Zero = false;
  bool collocatedFromL0 = false;
  int collocatedRefIdx = 0;
  RdLambdaSet rd;
};

}  // namespace H265Enc
