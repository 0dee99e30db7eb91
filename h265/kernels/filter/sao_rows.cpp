#include "h265/kernels/filter/sao_rows.h"

#include <algorithm>

#include "h265/kernels/filter/sao_edges.h"

namespace H265Enc {
namespace {

// A rectangle of the plane, and the sources of the unfiltered samples around it.
template <typename Sample>
struct Region {
  // Whether the sample at (x, y), at most one step outside, may serve as a neighbour.
  bool Has(int x, int y) const {
    constexpr uint8_t kNeeded[3][3] = {{kSaoAboveLeft, kSaoAbove, kSaoAboveRight},
                                       {kSaoLeft, 0, kSaoRight},
                                       {kSaoBelowLeft, kSaoBelow, kSaoBelowRight}};
    return (kNeeded[(y >= 0) + (y >= height)][(x >= 0) + (x >= width)] & ~availMask) == 0;
  }

  // Copies what is available of row y, columns -1 to width. Rows from y on are still unfiltered in the plane.
  void SaveRow(int y, Sample* saved) const {
    const Sample* row = y < 0 ? aboveRow : plane + y * pitch;
    if (Has(-1, y)) saved[-1] = y >= 0 && y < leftColumnSize ? leftColumn[y] : row[-1];
    if (Has(0, y)) std::copy_n(row, width, saved);
    if (Has(width, y)) saved[width] = row[width];
  }

  Sample* plane;
  int pitch;
  int width;
  int height;
  const Sample* leftColumn;
  int leftColumnSize;
  const Sample* aboveRow;
  uint8_t availMask;
};

template <typename Sample>
Region<Sample> RegionInPicture(const SaoApplyCtu<Sample>& ctu, uint8_t availMask) {
  const int width = std::min(ctu.ctuWidth, ctu.picWidth - ctu.ctuX);
  const int height = std::min(ctu.ctuHeight, ctu.picHeight - ctu.ctuY);
  return {ctu.plane, ctu.pitch, width, height, ctu.leftColumn, height, ctu.aboveRow, availMask};
}

// Takes off the picture's outermost columns and rows where the class looks across them. What is left has every
// neighbour that the class needs.
template <typename Sample>
void ExcludePictureEdges(const SaoApplyCtu<Sample>& ctu, Region<Sample>& region) {
  const auto [dx, dy] = kSaoEdgeSteps[ctu.typeIdx];
  const int left = dx != 0 && ctu.ctuX == 0, right = dx != 0 && ctu.ctuX + region.width == ctu.picWidth;
  const int top = dy != 0 && ctu.ctuY == 0, bottom = dy != 0 && ctu.ctuY + region.height == ctu.picHeight;
  region.plane += top * region.pitch + left;
  region.leftColumn += top;
  region.aboveRow += left;
  region.width -= left + right;
  region.height -= top + bottom;
  region.leftColumnSize = region.height + 1;
  region.availMask = dy == 0 ? kSaoLeft | kSaoRight : dx == 0 ? kSaoAbove | kSaoBelow : UINT8_MAX;
}

struct Columns {
  int begin;
  int end;
};

// The columns of row y that have both neighbours. Only the first and the last can differ from those between them.
template <typename Sample>
Columns ChangingColumns(const Region<Sample>& region, SaoEdgeStep step, int y) {
  const auto changes = [&](int x) {
    return region.Has(x - step.dx, y - step.dy) && region.Has(x + step.dx, y + step.dy);
  };
  const int last = region.width - 1;
  if (last >= 2 && changes(1)) return {changes(0) ? 0 : 1, changes(last) ? last + 1 : last};
  const int afterFirst = changes(0) ? 1 : 0;
  return {afterFirst ? 0 : last, changes(last) ? last + 1 : afterFirst};
}

template <typename Sample>
void OffsetEdges(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu, const Region<Sample>& region) {
  // Rows are saved one earlier than they are needed, so that a vector load does not wait for the stores.
  constexpr int kRingRows = 4;
  Sample ring[kRingRows][1 + kSaoMaxCtuSize + 1 + kSaoRunSlack] = {};
  const auto saved = [&](int y) { return ring[y & (kRingRows - 1)] + 1; };
  for (int y = -1; y <= 1; ++y) region.SaveRow(y, saved(y));

  const SaoEdgeStep step = kSaoEdgeSteps[ctu.typeIdx];
  Columns columns{};
  for (int y = 0; y < region.height; ++y) {
    if (y + 2 <= region.height) region.SaveRow(y + 2, saved(y + 2));
    if (y <= 1 || y == region.height - 1) columns = ChangingColumns(region, step, y);
    const auto [x, end] = columns;
    if (x >= end) continue;
    filter(ctu, {saved(y - step.dy) + x - step.dx, saved(y) + x, saved(y + step.dy) + x + step.dx,
                 region.plane + y * region.pitch + x, end - x});
  }
}

template <typename Sample>
void OffsetBands(const Sample* bandLookup, Region<Sample> region) {
  for (int y = 0; y < region.height; ++y) {
    Sample* row = region.plane + y * region.pitch;
    for (int x = 0; x < region.width; ++x) row[x] = bandLookup[row[x]];
  }
}

bool IsEdgeClass(int typeIdx) { return typeIdx >= 0 && typeIdx < kSaoBand; }

template <typename Sample>
void OffsetRegion(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu, const Region<Sample>& region) {
  if (region.width <= 0 || region.height <= 0) return;
  if (ctu.typeIdx == kSaoBand) OffsetBands(ctu.bandLookup, region);
  if (IsEdgeClass(ctu.typeIdx)) OffsetEdges(filter, ctu, region);
}

}  // namespace

template <typename Sample>
void OffsetRunByTable(const SaoApplyCtu<Sample>& ctu, const SaoRun<Sample>& run) {
  const auto [a, centre, b, out, count] = run;
  const Sample* clip = ctu.clipCentre;
  const int* offsets = ctu.edgeOffsets;
  for (int x = 0; x < count; ++x) out[x] = clip[centre[x] + offsets[SaoEdgeIndex(a[x], centre[x], b[x])]];
}

template <typename Sample>
void ApplySaoRows(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu) {
  Region<Sample> region = RegionInPicture(ctu, 0);
  if (IsEdgeClass(ctu.typeIdx)) ExcludePictureEdges(ctu, region);
  OffsetRegion(filter, ctu, region);
}

template <typename Sample>
void ApplySaoRows(SaoRunFilter<Sample>* filter, const SaoApplyCtu<Sample>& ctu, uint8_t availMask) {
  OffsetRegion(filter, ctu, RegionInPicture(ctu, availMask));
}

template SaoRunFilter<uint8_t> OffsetRunByTable;
template SaoRunFilter<uint16_t> OffsetRunByTable;
template void ApplySaoRows(SaoRunFilter<uint8_t>*, const SaoApplyCtu<uint8_t>&);
template void ApplySaoRows(SaoRunFilter<uint16_t>*, const SaoApplyCtu<uint16_t>&);
template void ApplySaoRows(SaoRunFilter<uint8_t>*, const SaoApplyCtu<uint8_t>&, uint8_t);
template void ApplySaoRows(SaoRunFilter<uint16_t>*, const SaoApplyCtu<uint16_t>&, uint8_t);

}  // namespace H265Enc
