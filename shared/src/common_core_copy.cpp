// CommonCORE: copies between surfaces, which it maps where they are named by memory id.
#include "shared/src/common_core.h"
#include "shared/src/config_checks.h"
#include "shared/src/frame_mapping.h"
#include "shared/src/plane_copy.h"

namespace {

bool IsMapped(const zvxSurface& surface) { return surface.data.y != nullptr; }

bool HaveCommonArea(const zvxSurface& a, const zvxSurface& b) {
  const opxSize size = CommonSize(a, b);
  return size.width > 0 && size.height > 0;
}

// A surface is reached in exactly one way: by its planes, or by a memory id of the host's allocator.
bool IsReachable(const zvxSurface& surface, bool hostAllocator) {
  return surface.data.memoryId ? hostAllocator && !IsMapped(surface) : IsMapped(surface);
}

zvxStatusCode MapIfNamed(FrameMapping& mapping, zvxSurface& surface) {
  return IsMapped(surface) ? ZVX_OK : mapping.Map(FrameMapping::kExternal, surface.data.memoryId, surface.data);
}

// A private description of one side of a copy, so that mapping it leaves the caller's surface alone.
class LocalSurface {
 public:
  LocalSurface(VideoCORE& core, const zvxSurface& original) : original_(original.data), mapping_(core) {
    surface_.format = original.format;
    surface_.data.memoryId = original.data.memoryId;
  }

  // Trades the memory id for planes when the type says whose frame it is: external, or all of `internalBits`.
  zvxStatusCode Resolve(uint16_t type, uint16_t internalBits) {
    const bool external = type & kMemoryExternal;
    if (!external && (type & internalBits) != internalBits) return ZVX_OK;
    zvxStatusCode status = ZVX_OK;
    if (original_.y) {
      TakePlanes();
    } else {
      status =
          mapping_.Map(external ? FrameMapping::kExternal : FrameMapping::kInternal, original_.memoryId, surface_.data);
    }
    surface_.data.memoryId = nullptr;
    return status;
  }

  zvxSurface* Get() { return &surface_; }
  zvxStatusCode Unmap() { return mapping_.Unmap(); }

 private:
  // Member by member, because other threads may be changing the lock counter.
  void TakePlanes() {
    surface_.data.SetPitch(original_.Pitch());
    surface_.data.y = original_.y;
    surface_.data.uv = original_.uv;
    surface_.data.v = original_.v;
    surface_.data.a = original_.a;
  }

  const zvxSurfaceData& original_;
  zvxSurface surface_{};
  FrameMapping mapping_;
};

}  // namespace

bool CommonCORE::IsFastCopyEnabled() {
  Lock lock(mutex_);
  return copier_ && copier_->GetMode() == FastCopy::kReady;
}

zvxStatusCode CommonCORE::CopyFrame(zvxSurface* destination, zvxSurface* source) {
  if (!destination || !source) return ZVX_E_NULL_POINTER;
  Lock lock(mutex_);
  if (!HaveCommonArea(*destination, *source)) return ZVX_E_INCONSISTENT;
  if (!IsMapped(*destination) || !IsMapped(*source)) return ZVX_E_NULL_POINTER;
  return CopyPlanes(*destination, *source, CopyFormats::kYuv, IsFastCopyEnabled() ? copier_.get() : nullptr);
}

zvxStatusCode CommonCORE::CopyFrameAllFormats(zvxSurface* destination, zvxSurface* source) {
  Lock lock(mutex_);
  if (zvxStatusCode status = CheckSurfaceData(source)) return status;
  if (zvxStatusCode status = CheckSurfaceData(destination)) return status;
  const bool hostAllocator = IsExternalFrameAllocator();
  if (!IsReachable(*source, hostAllocator) || !IsReachable(*destination, hostAllocator) ||
      !HaveCommonArea(*destination, *source)) {
    return ZVX_E_INCONSISTENT;
  }

  const bool sourceNamed = !IsMapped(*source);
  const bool destinationNamed = !IsMapped(*destination);
  FrameMapping sourceMapping(*this);
  FrameMapping destinationMapping(*this);
  if (zvxStatusCode status = MapIfNamed(sourceMapping, *source)) return status;
  if (zvxStatusCode status = MapIfNamed(destinationMapping, *destination)) return status;

  // The copier's streaming loads are for reading the host's memory into the caller's.
  FastCopy* const copier = sourceNamed && !destinationNamed ? copier_.get() : nullptr;
  const CopyFormats formats = sourceNamed ? CopyFormats::kYuvAndRgb : CopyFormats::kYuvAndDeepRgb;
  if (zvxStatusCode status = CopyPlanes(*destination, *source, formats, copier)) return status;

  if (zvxStatusCode status = destinationMapping.Unmap()) return status;
  if (zvxStatusCode status = sourceMapping.Unmap()) return status;
  return sourceNamed && destinationNamed ? ZVX_W_SOFTWARE_FALLBACK : ZVX_OK;
}

zvxStatusCode CommonCORE::CopyFrameByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                             uint16_t sourceType) {
  if (!destination || !source) return ZVX_E_NULL_POINTER;
  LocalSurface from(*this, *source);
  LocalSurface to(*this, *destination);
  if (zvxStatusCode status = from.Resolve(sourceType, kMemoryInternal)) return status;
  if (zvxStatusCode status = to.Resolve(destinationType, kMemoryInternal | kMemorySystem)) return status;
  if (zvxStatusCode status = CopyFrameAllFormats(to.Get(), from.Get()); status < ZVX_OK) return status;
  if (zvxStatusCode status = from.Unmap()) return status;
  return to.Unmap();
}

zvxStatusCode CommonCORE::CopySurface(zvxSurface* destination, zvxSurface* source) {
  return CopyFrame(destination, source);
}

zvxStatusCode CommonCORE::CopySurfaceByMemType(zvxSurface* destination, uint16_t destinationType, zvxSurface* source,
                                               uint16_t sourceType) {
  return CopyFrameByMemType(destination, destinationType, source, sourceType);
}
