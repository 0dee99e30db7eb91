// The file of reconstructed frames: what a decoder would output, cropped, as planar 4:2:0 in display order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "h265/src/params/encoder_params.h"
#include "h265/src/picture/frame.h"

namespace H265Enc {

class FrameDump {
 public:
  // `params` must outlive the dump. An empty name turns it off. A dump that continues the file keeps what it holds, the
  // frames of an earlier stream, and adds its own behind them.
  FrameDump(const H265EncoderParams& params, std::u16string fileName, bool continuesFile = false);

  // Frames come in coding order, and the file is complete and closed after each. Unless the dump continues the file,
  // the first frame replaces it. A file that cannot be written is no reason to stop coding, so failures are ignored.
  void DumpToFile(const H265Frame& picture, int64_t displayIndex);

  // Whether the file is this dump's to add to: it has been replaced, or is continued.
  bool Started() const { return started_; }

 private:
  void GatherPlanes(const H265Frame& picture);

  const H265EncoderParams& params_;
  const std::u16string fileName_;
  bool started_;
  int64_t firstFrameOffset_ = 0;  // in bytes, behind what earlier streams left
  int64_t framesInFile_ = 0;
  std::vector<int64_t> lastFrames_;  // the display indices at the file's end, as far back as a frame can be inserted
  std::vector<uint8_t> bytes_;
};

}  // namespace H265Enc
