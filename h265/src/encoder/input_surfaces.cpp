/*
 * Gives a reader the planes of a submitted picture in system memory, however the host supplied
 * them. Allocate comes first and settles the path: if it puts a memory id into the copy surface,
 * Read copies each picture through that single frame, so reads must not overlap. Otherwise the
 * planes are read where they lie, after locking if the surface brings no pointers. The paths meet
 * in ReadMapped, which checks planes and pitch before it calls the reader.
 */
#include "h265/src/encoder/input_surfaces.h"

#include <algorithm>

#include "shared/src/frame_mapping.h"

namespace H265Enc {
namespace {

constexpr uint16_t kCopyMemory = kMemoryInternal | kMemorySystem;

zvxFrameRequest MakeRequest(const zvxFrameFormat& format, uint16_t type, uint16_t count) {
  zvxFrameRequest request{};
  request.format = format;
  request.type = type;
  request.minimumCount = request.suggestedCount = count;
  return request;
}

// The host describes the picture in the opaque surface, which is all that it sees.
void CopyDescription(const zvxSurface& opaque, zvxSurface& internal) {
  internal.format = opaque.format;
  internal.data.timeStamp = opaque.data.timeStamp;
  internal.data.frameTag = opaque.data.frameTag;
  std::ranges::copy(opaque.data.hostFlags, internal.data.hostFlags);
}

}  // namespace

InputSurfaces::Allocation::~Allocation() {
  if (owned_) core_.FreeFrames(&response_, kSearchJoinedCores);
}

zvxStatusCode InputSurfaces::Allocation::AllocateOpaque(const zvxFrameFormat& format,
                                                        const zvxExtOpaqueSurfaces& opaque) {
  zvxFrameRequest request = MakeRequest(format, opaque.memoryType, opaque.surfaceCount);
  return Accept(core_.AllocOpaqueFrames(&request, &response_, opaque.surfaces, opaque.surfaceCount), request);
}

zvxStatusCode InputSurfaces::Allocation::AllocateOne(const zvxFrameFormat& format) {
  zvxFrameRequest request = MakeRequest(format, kCopyMemory | kMemoryForEncoder, 1);
  return Accept(core_.AllocFrames(&request, &response_, kNeedsCopy), request);
}

zvxStatusCode InputSurfaces::Allocation::Accept(zvxStatusCode status, const zvxFrameRequest& request) {
  if (status != ZVX_OK) return status;
  // Set before the count is checked, so that a short answer is freed too: if 8 frames are
  // requested and 5 come, the call fails and the destructor returns the 5.
  owned_ = true;
  return response_.frameCount < request.minimumCount ? ZVX_E_OUT_OF_MEMORY : ZVX_OK;
}

zvxStatusCode InputSurfaces::Allocate(const EncoderSettings& settings) {
  const zvxFrameFormat& format = settings.config.codec.format;
  width_ = format.width;
  opaque_ = settings.opaqueInput.has_value();
  const bool opaqueVideo = opaque_ && !(settings.opaqueInput->memoryType & kMemorySystem);
  if (opaque_) {
    const zvxStatusCode status = opaqueFrames_.AllocateOpaque(format, *settings.opaqueInput);
    // A core that cannot allocate video memory leaves that to another component of the session.
    if (status != ZVX_OK && !(opaqueVideo && status == ZVX_E_UNSUPPORTED)) return status;
  }
  if (opaqueVideo || (settings.config.ioPattern & kIoVideoMemoryInput)) {
    if (const zvxStatusCode status = copyFrames_.AllocateOne(format)) return status;
    copySurface_.format = format;
    // This id is what Read tests to choose the copy path, so it is set only once the frame exists.
    copySurface_.data.memoryId = copyFrames_.FirstId();
  }
  return ZVX_OK;
}

zvxSurface* InputSurfaces::Resolve(zvxSurface& submitted) const {
  return opaque_ ? core_.GetInternalSurface(&submitted, kSearchJoinedCores) : &submitted;
}

zvxStatusCode InputSurfaces::Read(zvxSurface& submitted, const Reader& reader) {
  zvxSurface* const surface = Resolve(submitted);
  if (!surface) return ZVX_E_INCONSISTENT;
  if (surface != &submitted) CopyDescription(submitted, *surface);
  // Checked after the description is copied, because an internal surface gets its format from the
  // opaque one.
  if (surface->format.fourCC != kFourCCNv12) return ZVX_E_INCOMPATIBLE_CONFIG;

  if (copySurface_.data.memoryId) return ReadThroughCopy(*surface, reader);
  zvxSurfaceData& data = surface->data;
  // One pointer is enough to count as mapped. A surface with only some planes is thus refused by
  // ReadMapped if Y or UV is missing, and is not locked over the host's pointers.
  return data.y || data.uv || data.v || data.a ? ReadMapped(data, reader) : ReadLocked(data, reader);
}

zvxStatusCode InputSurfaces::ReadThroughCopy(zvxSurface& surface, const Reader& reader) {
  zvxSurfaceData& copy = copySurface_.data;
  FrameMapping mapping(core_);
  if (const zvxStatusCode status = mapping.Map(FrameMapping::kInternal, copy.memoryId, copy)) return status;
  if (const zvxStatusCode status =
          core_.CopyFrameByMemType(&copySurface_, kCopyMemory, &surface, kMemoryExternal | kMemoryVideo)) {
    return status;
  }
  // The reader sees only the copy's data, and the encoder takes the frame's time stamp from there.
  copy.timeStamp = surface.data.timeStamp;
  copy.frameTag = surface.data.frameTag;
  return ReadMapped(copy, reader);
}

zvxStatusCode InputSurfaces::ReadLocked(zvxSurfaceData& data, const Reader& reader) {
  FrameMapping mapping(core_);
  // Fills in the surface's own plane pointers. The mapping lives until the reader has returned.
  if (const zvxStatusCode status = mapping.Map(FrameMapping::kExternal, data.memoryId, data)) return status;
  return ReadMapped(data, reader);
}

zvxStatusCode InputSurfaces::ReadMapped(const zvxSurfaceData& data, const Reader& reader) const {
  // Checked here because a locked surface has no pitch to check before it is mapped. At a width of
  // 1920, pitches from 1920 to 32767 pass.
  if (!data.y || !data.uv || data.Pitch() > kMaxSurfacePitch || data.Pitch() < width_) return ZVX_E_INCONSISTENT;
  reader(data);
  return ZVX_OK;
}

}  // namespace H265Enc
