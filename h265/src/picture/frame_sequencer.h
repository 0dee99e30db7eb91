// Turns display order into coding order, and owns every frame on its way round: free, waiting, in the DPB, free again.
// It never touches samples. Only `FindFreeFrame` can fail.
#pragma once

#include <cstdint>

#include "h265/src/params/encoder_params.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/frame_list.h"
#include "h265/src/picture/gop_pattern.h"

namespace H265Enc {

class FrameSequencer {
 public:
  // `params` must outlive the sequencer.
  FrameSequencer(const H265EncoderParams& params, const H265SPS& sps);

  // A frame for the next input: a used one, or else a new one without planes. It stays free until it is inserted.
  H265Frame& FindFreeFrame();
  void InsertInputFrame(H265Frame& frame, uint64_t timeStamp);

  // No further input will come for the waiting B frames to refer to.
  void Drain();

  // The frame that can be coded next, or null. Changes nothing.
  H265Frame* SelectNextToEncode() { return SelectNextToEncode(dpb_); }
  // The same if the DPB were `dpb`.
  H265Frame* SelectNextToEncode(const H265FrameList& dpb);

  // Moves the selected frame into the DPB. It is then either completed or abandoned, and stays readable until the next
  // `FindFreeFrame`.
  void Begin(H265Frame& frame);
  void Complete(H265Frame& frame);
  // The frame will not be in the stream: later frames are rearranged to do without it.
  void Abandon(H265Frame& frame);

  H265FrameList& Dpb() { return dpb_; }
  int WaitingCount() const { return static_cast<int>(waiting_.size()); }

 private:
  bool LastInputIsWaitingB() const;
  bool IsReadyB(const H265Frame& frame, const H265FrameList& dpb) const;
  void CloseMiniGop();
  void RepairPyramid();
  void RestartWithIdr();
  void RecycleUnusedFrames();

  const H265EncoderParams& params_;
  const int pocLsbHalfRange_;
  GopPattern pattern_;
  H265FrameList free_;
  H265FrameList waiting_;  // in display order
  H265FrameList dpb_;
  int lastCodedPoc_ = 0;
  bool draining_ = false;
  bool restartPending_ = false;
};

}  // namespace H265Enc
