// The two GPU passes of a frame. The first is queued while the frame before it is coded, and does what it can; the
// second does whatever is still missing. Both throw KrRuntimeError, after which later frames can still be analysed.
#pragma once

#include "h265/src/analysis/kr_resources.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// Queues the analysis of the frame that is expected next into the next half, and does not wait. It leaves out the
// references that are not in a slot, such as the frame being coded.
void RunGpuMeNext(KrResources& resources, const H265EncoderParams& params, const H265Frame& frame,
                  const H265Slice& slice);

// Completes the current half's results for the frame about to be coded, and waits for them.
void RunGpuMeCurr(KrResources& resources, const H265EncoderParams& params, const H265Frame& frame,
                  const H265Slice& slice, H265FrameList& dpb);

}  // namespace H265Enc
