// Runs frame ordering and reference choice over a sequence without samples, as the frame loop does.
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <vector>

#include "h265/src/picture/frame_sequencer.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

struct GopSettings {
  int size = 32;
  int distance = 1;
  int references = 2;
  bool pyramid = false;
  int flags = 0;
  int idrInterval = 0;
  bool pFramesAsB = false;
  bool lookAhead = false;  // holds one frame more
};

std::ostream& operator<<(std::ostream& out, const GopSettings& gop);

struct CodedPicture {
  FramePosition frame;
  H265Slice slice;
  std::array<std::vector<int>, kNumRefLists> listPocs;
  RefLists lists;
};

struct GopRun {
  // Asked with the number of the attempt, from 0.
  using Fails = std::function<bool(int attempt)>;

  GopRun(const GopSettings& gop, int frameCount, const Fails& fails = nullptr);

  const CodedPicture& At(int displayIndex) const;

  H265EncoderParams params;
  H265SPS sps;
  std::vector<CodedPicture> coded;  // in coding order, with QPs from 30
  int failures = 0;
};

}  // namespace H265Enc
