// The operations that none of the tests' codec objects has a use for.
#pragma once

#include "shared/src/video_encode.h"

class PartialCodec : public VideoENCODE {
 public:
  zvxStatusCode GetFrameParams(void*) override { return ZVX_E_UNSUPPORTED; }
  zvxStatusCode GetEncodeStats(zvxEncodeStats*) override { return ZVX_E_UNSUPPORTED; }
  zvxStatusCode CancelFrame(zvxEncodeControl*, zvxEncodeInternalParams*, zvxSurface*, zvxBitstreamBuffer*) override {
    return ZVX_E_UNSUPPORTED;
  }
};
