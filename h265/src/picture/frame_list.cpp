/*
 * Linear searches and mark updates over the frames of a list. Ties go to the frame nearest the
 * front.
 */
#include "h265/src/picture/frame_list.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace H265Enc {

// The frame must be in `from`: it is found by address, and splicing end() is undefined.
void H265FrameList::MoveIn(H265FrameList& from, const H265Frame& frame) {
  splice(end(), from, std::ranges::find_if(from, [&](const H265Frame& other) { return &other == &frame; }));
}

H265Frame* H265FrameList::FindByPoc(int poc) {
  for (H265Frame& frame : *this) {
    if (frame.shortTermRef && frame.poc == poc) return &frame;
  }
  return nullptr;
}

int H265FrameList::CountRefs() const { return static_cast<int>(std::ranges::count_if(*this, &H265Frame::IsReference)); }

// POCs compare only between frames that share a period base.
int H265FrameList::CountRefsAfterPoc(const H265Frame& frame) const {
  return static_cast<int>(std::ranges::count_if(*this, [&](const H265Frame& other) {
    return other.IsReference() && other.periodBase == frame.periodBase && other.poc > frame.poc;
  }));
}

H265Frame* H265FrameList::FindFarthestShortTermRef(int poc) {
  // Pairs compare their first member first. For POC 8, a frame at 2 inside a cycle beats a cycle
  // start at 0.
  const auto rank = [poc](const H265Frame& frame) { return std::pair(frame.pCycle != 0, poc - frame.poc); };
  H265Frame* farthest = nullptr;
  for (H265Frame& frame : *this) {
    if (frame.shortTermRef && frame.poc < poc && (!farthest || rank(frame) > rank(*farthest))) farthest = &frame;
  }
  return farthest;
}

H265Frame* H265FrameList::FindNearestLongTermRef(int poc) {
  H265Frame* nearest = nullptr;
  for (H265Frame& frame : *this) {
    if (frame.longTermRef && (!nearest || std::abs(frame.poc - poc) < std::abs(nearest->poc - poc))) nearest = &frame;
  }
  return nearest;
}

void H265FrameList::ClearRpsMarks() {
  for (H265Frame& frame : *this) frame.rpsMark = false;
}

void H265FrameList::DropUnmarkedRefs() {
  for (H265Frame& frame : *this) {
    // A frame still being coded, such as a new IDR frame, is passed over.
    if (frame.encoded && !frame.rpsMark) frame.DropReferenceMarks();
  }
}

}  // namespace H265Enc
