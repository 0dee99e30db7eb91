/*
 * Moves the coder's view of the picture to a CTU and gives access to its coding records. InitCtu
 * works out the position, resets the CTU's records, finds the neighbouring runs and copies the
 * source samples; it ends by prefetching for the next CTU. The other methods read that state, so
 * it has to run first for each CTU. Records lie CTU by CTU, and PartIndex turns a column and row
 * into a place in the run.
 */
#include "h265/src/ctu/ctu_site.h"

#include <algorithm>

#include "h265/src/ctu/block_ops.h"

namespace H265Enc {
namespace {

PlanesView PlanesOf(H265Frame& frame) { return {frame.Luma(), frame.Chroma()}; }
ConstPlanesView PlanesOf(const H265Frame& frame) { return {frame.Luma(), frame.Chroma()}; }

constexpr int kCacheLine = 64;

void PrefetchRows(ConstBlockView block, int rows) {
  for (int y = 0; y < rows; ++y) __builtin_prefetch(block.Row(y), /*rw=*/0, /*locality=*/2);
}

}  // namespace

void CtuSite::InitCtu(const PictureCoding& pictureCoding, const H265Slice& ctuSlice, int address) {
  picture = &pictureCoding;
  slice = &ctuSlice;
  ctbAddr = address;
  // With 10 columns and CTUs of 64, address 23 lies at x = 3 * 64 = 192 and y = 2 * 64 = 128.
  ctuX = address % params.ctuColumns * params.ctuSize;
  ctuY = address / params.ctuColumns * params.ctuSize;
  widthLeft = params.width - ctuX;
  heightLeft = params.height - ctuY;
  qp = picture->ctuQp[address];

  CuPartData* const frameCuData = picture->reconstruction->CuData();
  cuData = frameCuData + RunOffset(address);
  // Needs `cuData` and `qp` of the new CTU, so it cannot move above them.
  std::ranges::fill(Records(Root()), CuPartData{.qp = static_cast<int8_t>(qp)});

  const auto runAt = [&](int columns, int rows) {
    const int neighbour = NeighbourCtuAddr(columns, rows);
    return neighbour < 0 ? nullptr : frameCuData + RunOffset(neighbour);
  };
  // The entry to the right in this CTU's own row is never set and stays null, because that CTU is
  // coded later.
  for (int column = -1; column <= 1; ++column) runs_[0][column + 1] = runAt(column, -1);
  runs_[1][0] = runAt(-1, 0);
  runs_[1][1] = cuData;

  reconstruction_ = PlanesOf(*picture->reconstruction).Crop(ctuX, ctuY);
  FetchSource();
  PrefetchNextCtu();
}

// The part of a CTU that passes the picture's edge comes from the frame's border and is never looked at.
void CtuSite::FetchSource() {
  CopyPlanes(PlanesOf(*picture->source).Crop(ctuX, ctuY), source_.View(), params.ctuSize, /*withChroma=*/true);
}

// A CTU's rows lie too far apart for the processor to guess them, and most of them come from main memory.
void CtuSite::PrefetchNextCtu() const {
  if (widthLeft <= params.ctuSize) return;
  const auto prefetchRecords = [&](const CuPartData* run) {
    const auto* next = reinterpret_cast<const uint8_t*>(run + params.numPartsInCtu);
    const int lines = static_cast<int>(params.numPartsInCtu * sizeof *run / kCacheLine);
    // A pitch of one cache line makes each line of the run a row.
    PrefetchRows({next, kCacheLine, kCacheLine, lines}, lines);
  };
  const int nextX = ctuX + params.ctuSize;
  const auto prefetchSamples = [&](const H265Frame& frame, int x) {
    // Small CTUs share cache lines, so samples are fetched only where a new line begins: with CTUs
    // of 16, x = 16, 32 and 48 are passed over and 64 is fetched.
    if (nextX % kCacheLine != 0) return;
    const ConstPlanesView planes = PlanesOf(frame).Crop(x, ctuY);
    PrefetchRows(planes.luma, params.ctuSize);
    PrefetchRows(planes.chroma, params.ctuSize / 2);
  };
  prefetchRecords(cuData);
  prefetchSamples(*picture->source, nextX);
  prefetchSamples(*picture->reconstruction, nextX);
  for (int list = 0; list < NumRefLists(); ++list) {
    prefetchRecords(CollocatedRun(RefFrame(list, 0)));
    // The search around this CTU already reaches into the next.
    prefetchSamples(RefFrame(list, 0), nextX + kCacheLine);
  }
}

// The column is checked by itself because the address alone would wrap: with 10 columns, the one
// to the left of address 20 is 19, at the far end of the row above.
int CtuSite::NeighbourCtuAddr(int columns, int rows) const {
  const int column = (ctuX >> params.log2CtuSize) + columns;
  const int address = ctbAddr + rows * params.ctuColumns + columns;
  return column >= 0 && column < params.ctuColumns && address >= slice->firstCtuAddr ? address : -1;
}

void CtuSite::FillRecords(const PuRect& rect, const CuPartData& record) const {
  const int shift = params.log2MinTuSize;
  const int firstColumn = rect.x >> shift, endColumn = (rect.x + rect.width) >> shift;
  const int endRow = (rect.y + rect.height) >> shift;
  CuPartData* const run = cuData;
  // The copy keeps the value intact if `record` is itself one of the entries being overwritten.
  const CuPartData value = record;
  for (int row = rect.y >> shift; row < endRow; ++row) {
    for (int column = firstColumn; column < endColumn; ++column) run[PartIndex(column, row)] = value;
  }
}

// The first unit of each PU speaks for all of it. Entries beyond the PU count are not filled in.
PuRecords CtuSite::GatherPuRecords(const QuadBlock& cu) const {
  PuRecords records;
  const PartMode partMode = cuData[cu.absPartIdx].partMode;
  for (int i = 0; i < PuCount(partMode); ++i) {
    const PuRect rect = GetPuRect(cu, partMode, i);
    records[i] = cuData[PartIndexAt(rect.x, rect.y)];
  }
  return records;
}

}  // namespace H265Enc
