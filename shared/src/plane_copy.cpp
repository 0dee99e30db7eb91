#include "shared/src/plane_copy.h"

#include <algorithm>
#include <functional>
#include <span>

#include "primitives/copy.h"

namespace {

constexpr int kMostPlanes = 3;

struct PlaneRule {
  uint8_t* (*start)(const zvxSurfaceData&);
  int widthShift;  // of the pitch too
  int heightShift;
};

uint8_t* FirstPlane(const zvxSurfaceData& data) { return data.y; }
uint8_t* SecondPlane(const zvxSurfaceData& data) { return data.uv; }
uint8_t* ThirdPlane(const zvxSurfaceData& data) { return data.v; }
// Null when any of the three is.
uint8_t* LowestOfRgb(const zvxSurfaceData& data) { return std::min({data.y, data.uv, data.v}, std::less<>()); }

constexpr PlaneRule kOnePlane[] = {{FirstPlane, 0, 0}};
constexpr PlaneRule kSemiPlanar420[] = {{FirstPlane, 0, 0}, {SecondPlane, 0, 1}};
constexpr PlaneRule kPlanar420[] = {{FirstPlane, 0, 0}, {SecondPlane, 1, 1}, {ThirdPlane, 1, 1}};
constexpr PlaneRule kPackedRgb[] = {{LowestOfRgb, 0, 0}};

struct Layout {
  uint32_t fourCC;
  CopyFormats smallestSet;
  int32_t bytesPerPixel;
  std::span<const PlaneRule> planes;
};

constexpr Layout kLayouts[] = {
    {kFourCCP8, CopyFormats::kYuv, 1, kOnePlane},
    {kFourCCNv12, CopyFormats::kYuv, 1, kSemiPlanar420},
    {kFourCCYv12, CopyFormats::kYuv, 1, kPlanar420},
    {kFourCCYuy2, CopyFormats::kYuv, 2, kOnePlane},
    {kFourCCRgb3, CopyFormats::kYuvAndRgb, 3, kPackedRgb},
    {kFourCCRgb4, CopyFormats::kYuvAndRgb, 4, kPackedRgb},
    {kFourCCRg10, CopyFormats::kYuvAndDeepRgb, 4, kPackedRgb},
};

CopyRegion RegionOf(const Layout& layout, const PlaneRule& plane, const zvxSurface& destination,
                    const zvxSurface& source) {
  const opxSize size = CommonSize(destination, source);
  return {.destination = plane.start(destination.data),
          .destinationPitch = static_cast<int32_t>(destination.data.Pitch()) >> plane.widthShift,
          .source = plane.start(source.data),
          .sourcePitch = static_cast<int32_t>(source.data.Pitch()) >> plane.widthShift,
          .size = {layout.bytesPerPixel * size.width >> plane.widthShift, size.height >> plane.heightShift}};
}

zvxStatusCode CheckRegion(const CopyRegion& region) {
  if (!region.destination || !region.source) return ZVX_E_NULL_POINTER;
  return region.size.width <= std::min(region.destinationPitch, region.sourcePitch) ? ZVX_OK : ZVX_E_INCONSISTENT;
}

}  // namespace

opxSize CommonSize(const zvxSurface& a, const zvxSurface& b) {
  return {std::min(a.format.width, b.format.width), std::min(a.format.height, b.format.height)};
}

zvxStatusCode CopyPlanes(const zvxSurface& destination, const zvxSurface& source, CopyFormats formats,
                         FastCopy* copier) {
  const auto* layout = std::ranges::find(kLayouts, destination.format.fourCC, &Layout::fourCC);
  if (layout == std::end(kLayouts) || layout->smallestSet > formats) return ZVX_E_UNSUPPORTED;

  CopyRegion regions[kMostPlanes];
  for (size_t i = 0; i < layout->planes.size(); ++i) {
    regions[i] = RegionOf(*layout, layout->planes[i], destination, source);
    if (zvxStatusCode status = CheckRegion(regions[i])) return status;
  }
  for (const CopyRegion& region : std::span(regions, layout->planes.size())) {
    if (copier) {
      copier->Copy(region);
    } else {
      opxiCopy_8u_C1R(region.source, region.sourcePitch, region.destination, region.destinationPitch, region.size);
    }
  }
  return ZVX_OK;
}
