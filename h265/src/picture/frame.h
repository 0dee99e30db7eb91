// A picture as the encoder holds it: NV12 planes with a border, coding data, and its place among the other pictures.
#pragma once

#include <array>
#include <cstdint>

#include "h265/src/picture/coding_data.h"

namespace H265Enc {

inline constexpr int kMaxRefsPerList = 16;

class H265Frame;

// One reference picture list of a frame, as built when the frame was coded.
struct RefPicList {
  std::array<const H265Frame*, kMaxRefsPerList> frames{};
  std::array<int8_t, kMaxRefsPerList> pocDelta{};  // the frame's POC minus the reference's, clipped
  std::array<bool, kMaxRefsPerList> longTerm{};
};

struct RefLists {
  std::array<RefPicList, kNumRefLists> list{};
  std::array<int8_t, kMaxRefsPerList> list1ToList0{};  // the same picture's index in list 0, or -1
  bool noBackwardRefs = true;
};

class H265Frame {
 public:
  CuPartData* cuData = nullptr;  // `numPartsInCtu` records per CTU
  uint8_t* planeY = nullptr;     // the picture's first sample, inside the border
  uint8_t* planeUV = nullptr;
  int pitch = 0;  // of both planes, and the same in all frames of an encoder
  int poc = 0;
  RefLists refLists;
};

}  // namespace H265Enc
