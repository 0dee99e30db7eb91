// The ways in which input arrives (mapped, behind the host's allocator, in video memory or opaque), brought down to
// one: planes in system memory. Owns the frames that the core allocates for that.
#pragma once

#include <functional>

#include "h265/src/params/settings.h"
#include "shared/src/video_core.h"

namespace H265Enc {

inline constexpr uint32_t kMaxSurfacePitch = 0x7FFF;

class InputSurfaces {
 public:
  using Reader = std::function<void(const zvxSurfaceData& planes)>;

  explicit InputSurfaces(VideoCORE& core) : core_(core), opaqueFrames_(core), copyFrames_(core) {}

  // Once. What it got before a failure is freed with the object.
  zvxStatusCode Allocate(const EncoderSettings& settings);

  // The surface that holds the samples of a submitted one, and whose lock counter stands for it. Null for an opaque
  // surface that the core does not know.
  zvxSurface* Resolve(zvxSurface& submitted) const;

  // Maps or copies the picture, lets `reader` see it and unmaps it, also when the reader throws.
  zvxStatusCode Read(zvxSurface& submitted, const Reader& reader);

 private:
  // An answer of the core, given back with the object.
  class Allocation {
   public:
    explicit Allocation(VideoCORE& core) : core_(core) {}
    Allocation(const Allocation&) = delete;
    Allocation& operator=(const Allocation&) = delete;
    ~Allocation();

    zvxStatusCode AllocateOpaque(const zvxFrameFormat& format, const zvxExtOpaqueSurfaces& opaque);
    zvxStatusCode AllocateOne(const zvxFrameFormat& format);
    zvxMemoryId FirstId() const { return response_.memoryIds[0]; }

   private:
    zvxStatusCode Accept(zvxStatusCode status, const zvxFrameRequest& request);

    VideoCORE& core_;
    zvxFrameResponse response_{};
    bool owned_ = false;
  };

  zvxStatusCode ReadThroughCopy(zvxSurface& surface, const Reader& reader);
  zvxStatusCode ReadLocked(zvxSurfaceData& data, const Reader& reader);
  zvxStatusCode ReadMapped(const zvxSurfaceData& data, const Reader& reader) const;

  VideoCORE& core_;
  uint32_t width_ = 0;
  bool opaque_ = false;
  Allocation opaqueFrames_;
  Allocation copyFrames_;
  zvxSurface copySurface_{};  // has a memory id when the input lies in video memory
};

}  // namespace H265Enc
