// An ordered list that owns its frames, with the searches that reference marking makes on the DPB. A frame keeps its
// address as it moves between lists.
#pragma once

#include <list>

#include "h265/src/picture/frame.h"

namespace H265Enc {

// Frames move by splicing, which cannot fail.
class H265FrameList : public std::list<H265Frame> {
 public:
  // Moves `frame` out of `from`, to the end of this list.
  void MoveIn(H265FrameList& from, const H265Frame& frame);

  // The short-term reference with that POC, or null.
  H265Frame* FindByPoc(int poc);

  int CountRefs() const;
  // The references of the frame's own IDR period that follow it in output order.
  int CountRefsAfterPoc(const H265Frame& frame) const;

  // Among the references before `poc`. Frames that start a P cycle are chosen last, because the cycle's reference sets
  // rely on them. Null when there is none.
  H265Frame* FindFarthestShortTermRef(int poc);
  H265Frame* FindNearestLongTermRef(int poc);

  void ClearRpsMarks();
  void DropUnmarkedRefs();
};

}  // namespace H265Enc
