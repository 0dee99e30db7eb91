// The CTU being coded as all of the coder's parts see it: its place, samples, coding data and neighbours.
#pragma once

#include <array>
#include <span>

#include "h265/src/ctu/geometry.h"
#include "h265/src/ctu/picture_coding.h"
#include "h265/src/ctu/samples.h"
#include "h265/src/params/encoder_params.h"
#include "h265/src/params/parameter_sets.h"
#include "h265/src/picture/slice.h"

namespace H265Enc {

// The record of each PU of a CU; the first one also speaks for the CU.
using PuRecords = std::array<CuPartData, kMaxPusInCu>;

// Positions are luma samples from the CTU's corner.
class CtuSite {
 public:
  CtuSite(const H265EncoderParams& encoderParams, const H265SPS& spsRecord, const H265PPS& ppsRecord)
      : params(encoderParams), sps(spsRecord), pps(ppsRecord) {}

  // Moves to a CTU and resets its coding data.
  void InitCtu(const PictureCoding& pictureCoding, const H265Slice& ctuSlice, int address);

  // The node of that depth which starts at a unit.
  QuadBlock BlockAt(int absPartIdx, int depth) const {
    const int x = PartColumn(absPartIdx) << params.log2MinTuSize, y = PartRow(absPartIdx) << params.log2MinTuSize;
    return {x, y, params.log2CtuSize - depth, depth, absPartIdx, params.numPartsInCtu >> (2 * depth)};
  }
  QuadBlock Root() const { return BlockAt(0, 0); }

  // The picture's size is a multiple of the smallest CU, so every CU that is coded lies wholly inside it.
  bool StartsInPicture(const QuadBlock& block) const { return block.x < widthLeft && block.y < heightLeft; }
  bool LiesInPicture(const QuadBlock& block) const {
    return block.x + block.Size() <= widthLeft && block.y + block.Size() <= heightLeft;
  }

  bool IsIntraSlice() const { return slice->type == SliceType::kI; }
  int NumRefLists() const { return slice->type == SliceType::kB ? 2 : slice->type == SliceType::kP; }
  const RefLists& Refs() const { return picture->source->refLists; }
  const H265Frame& RefFrame(int list, int refIdx) const { return *Refs().list[list].frames[refIdx]; }

  // What bits, in 1/256, are worth in squared error.
  double RateCost(int bits) const { return bits * slice->rd.lambda; }

  ConstPlanesView Source(int atX, int atY) const { return source_.View().Crop(atX, atY); }
  ConstPlanesView Source(const QuadBlock& block) const { return Source(block.x, block.y); }
  PlanesView Reconstruction(const QuadBlock& block) const { return reconstruction_.Crop(block.x, block.y); }
  BlockView Reconstruction(const QuadBlock& block, Plane plane) const {
    return reconstruction_.Crop(plane, block.x, block.y);
  }

  int PartIndexAt(int atX, int atY) const {
    return PartIndex(atX >> params.log2MinTuSize, atY >> params.log2MinTuSize);
  }
  std::span<CuPartData> Records(const QuadBlock& block) const {
    return {cuData + block.absPartIdx, static_cast<size_t>(block.numParts)};
  }
  // A record that says only what all units of the CU share.
  CuPartData NewRecord(const QuadBlock& cu, PredMode predMode, PartMode partMode) const {
    return {.depth = static_cast<uint8_t>(cu.depth),
            .partMode = partMode,
            .predMode = predMode,
            .qp = static_cast<int8_t>(qp)};
  }
  void FillRecords(const PuRect& rect, const CuPartData& record) const;
  PuRecords GatherPuRecords(const QuadBlock& cu) const;
  // A record of this CTU in another picture's coding data.
  const CuPartData* CollocatedRun(const H265Frame& frame) const { return frame.CuData() + RunOffset(ctbAddr); }

  // The record at a position in this CTU or in those to its left and above. Null outside the picture or the slice, and
  // in CTUs that come later.
  const CuPartData* Neighbour(int atX, int atY) const {
    if (atX >= widthLeft || atY >= heightLeft || atY >= params.ctuSize) return nullptr;
    const CuPartData* run = runs_[atY >= 0][(atX >> params.log2CtuSize) + 1];
    const int inCtu = params.ctuSize - 1;
    return run ? run + PartIndexAt(atX & inCtu, atY & inCtu) : nullptr;
  }

  // The same, and null too for units of this CTU that are coded after unit `absPartIdx`.
  const CuPartData* EarlierNeighbour(int atX, int atY, int absPartIdx) const {
    const bool inThisCtu = ((atX | atY) >> params.log2CtuSize) == 0;
    return inThisCtu && PartIndexAt(atX, atY) > absPartIdx ? nullptr : Neighbour(atX, atY);
  }

  const CuPartData* GetLeftNeighbour(const QuadBlock& block) const { return Neighbour(block.x - 1, block.y); }
  const CuPartData* GetAboveNeighbour(const QuadBlock& block) const { return Neighbour(block.x, block.y - 1); }

  // The address of the CTU that many columns and rows away, or -1 outside the picture or before the slice.
  int NeighbourCtuAddr(int columns, int rows) const;

  const H265EncoderParams& params;
  const H265SPS& sps;
  const H265PPS& pps;

  const PictureCoding* picture = nullptr;
  const H265Slice* slice = nullptr;
  int ctbAddr = 0;
  int ctuX = 0;  // in the picture
  int ctuY = 0;
  int widthLeft = 0;  // from the CTU's corner to the picture's edges
  int heightLeft = 0;
  int qp = 0;
  CuPartData* cuData = nullptr;  // the CTU's run in the picture

 private:
  ptrdiff_t RunOffset(int address) const { return static_cast<ptrdiff_t>(address) * params.numPartsInCtu; }
  void FetchSource();
  void PrefetchNextCtu() const;

  // [above, this row][left, this column, right]
  const CuPartData* runs_[2][3] = {};
  PlanesView reconstruction_{};
  CuSamples source_;  // a copy that stays in the cache
};

}  // namespace H265Enc
