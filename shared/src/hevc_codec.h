// What the encode entry points need of the HEVC codec. The codec lies above the framework and defines these three
// functions; the plug-in library links the two together.
#pragma once

#include <memory>

#include "shared/src/video_core.h"
#include "shared/src/video_encode.h"
#include "zvx/frame.h"
#include "zvx/status.h"
#include "zvx/video_config.h"

// Constructs the codec object, which does not own `core`. The caller drops it unless `status` becomes ZVX_OK.
std::unique_ptr<VideoENCODE> NewHevcCodec(VideoCORE* core, zvxStatusCode* status);

// The codec's static parameter check. A null `in` asks which fields can be configured.
zvxStatusCode QueryHevcCodec(VideoCORE* core, zvxVideoConfig* in, zvxVideoConfig* out);

// The codec's static request for input surfaces.
zvxStatusCode QueryHevcCodecIOSurf(VideoCORE* core, zvxVideoConfig* config, zvxFrameRequest* request);
