#include "h265/src/filter/deblocking.h"

#include "h265/kernels/kernel_table.h"
#include "h265/src/filter/boundary_strength.h"
#include "h265/src/params/chroma_qp.h"

namespace H265Enc {
namespace {

// In luma samples.
constexpr int kSegmentLength = 4;
constexpr int kLumaGrid = 8;
constexpr int kChromaGrid = 16;

// Filters the CTU's edges of one direction. Positions are luma samples relative to the CTU: `across` counts towards the
// next edge, `along` towards an edge's next segment.
template <EdgeDirection kDirection>
class EdgeWalk {
 public:
  explicit EdgeWalk(const FilterSite& site)
      : site_(site),
        params_(site.params),
        pitch_(site.reconstruction.Luma().pitch),
        luma_(&site.reconstruction.Luma().Sample(site.X(), site.Y())),
        chroma_(&site.reconstruction.Chroma().Sample(site.X(), site.Y() / 2)),
        extent_(kVertical ? site.Width() : site.Height()),
        behind_(kVertical ? site.LeftAddress() : site.AboveAddress()) {}

  // Takes over the last segments of the CTU before this one, and leaves its own to the CTU after it, if there is one.
  void Run() const {
    const int ctu = site_.Address();
    const int before = kVertical ? site_.AboveAddress() : site_.LeftAddress();
    if (before != FilterSite::kNoCtu) FilterLine(RecordsOf(before), -kSegmentLength);

    const bool last = kVertical ? site_.row == params_.ctuRows - 1 : site_.column == params_.ctuColumns - 1;
    const int end = (kVertical ? site_.Height() : site_.Width()) - (last ? 0 : kSegmentLength);
    const Records own = RecordsOf(ctu);
    for (int along = 0; along < end; along += kSegmentLength) FilterLine(own, along);
  }

 private:
  static constexpr bool kVertical = kDirection == EdgeDirection::kVertical;

  struct Records {
    const CuPartData* ctu;
    const CuPartData* behind;  // of the CTU beyond the first edge; null where that edge is not filtered
  };

  Records RecordsOf(int ctu) const {
    const auto first = [&](int address) { return site_.reconstruction.CuData() + address * params_.numPartsInCtu; };
    const int behind = behind_ == FilterSite::kNoCtu ? behind_ : behind_ + ctu - site_.Address();
    return {first(ctu), site_.MayFilterAcross(ctu, behind) ? first(behind) : nullptr};
  }

  // Negative positions wrap into the neighbouring CTU's range.
  const CuPartData& PartAt(const CuPartData* records, int across, int along) const {
    const auto unit = [&](int position) { return (position & (params_.ctuSize - 1)) >> params_.log2MinTuSize; };
    return records[kVertical ? PartIndex(unit(across), unit(along)) : PartIndex(unit(along), unit(across))];
  }

  // One segment of every edge. It steps from TU to TU, unless the CU has prediction edges that may lie between.
  void FilterLine(Records records, int along) const {
    for (int across = 0; across < extent_;) {
      const CuPartData& q = PartAt(records.ctu, across, along);
      const int tuSize = params_.ctuSize >> (q.depth + q.trDepth);
      if (const CuPartData* sideP = across > 0 ? records.ctu : records.behind) {
        const CuPartData& p = PartAt(sideP, across - 1, along);
        const int strength = BoundaryStrength(p, q, (across & (tuSize - 1)) == 0, site_.source.refLists);
        if (strength > 0) FilterSegment(SetEdgeParams(p, q, strength), across, along);
      }
      const bool onlyTransformEdges = q.partMode == PartMode::k2Nx2N || q.IsIntra();
      across += onlyTransformEdges ? std::max(tuSize, kLumaGrid) : kLumaGrid;
    }
  }

  DeblockEdge SetEdgeParams(const CuPartData& p, const CuPartData& q, int strength) const {
    return {.filterP = 1,
            .filterQ = 1,
            .bs = static_cast<int8_t>(strength),
            .qp = static_cast<int8_t>((p.qp + q.qp + 1) >> 1),
            .tcOffset = static_cast<int8_t>(2 * site_.slice.tcOffsetDiv2),
            .betaOffset = static_cast<int8_t>(2 * site_.slice.betaOffsetDiv2)};
  }

  void FilterSegment(const DeblockEdge& edge, int across, int along) const {
    const auto sample = [&](uint8_t* plane, int position, int rowShift) {
      return plane + ((kVertical ? position : across) >> rowShift) * pitch_ + (kVertical ? across : position);
    };
    Kernels().DeblockLumaEdge8u(edge, sample(luma_, along, 0), pitch_, kDirection);

    // A chroma segment spans two luma segments, which lie between the same CUs and so agree in all that it needs. Going
    // with the second gives the chroma planes their own lag of 4 samples.
    if (edge.bs == kIntraStrength && across % kChromaGrid == 0 && (along & kSegmentLength) != 0) {
      const int qp = ChromaQp(edge.qp);
      Kernels().DeblockChromaEdgeUV8u(edge, sample(chroma_, along - kSegmentLength, 1), pitch_, kDirection, qp, qp);
    }
  }

  const FilterSite& site_;
  const H265EncoderParams& params_;
  const int pitch_;
  uint8_t* const luma_;
  uint8_t* const chroma_;
  const int extent_;  // of the CTU, across the edges
  const int behind_;  // the address of the CTU beyond the first edge
};

}  // namespace

void DeblockCtu(const FilterSite& site) {
  EdgeWalk<EdgeDirection::kVertical>(site).Run();
  EdgeWalk<EdgeDirection::kHorizontal>(site).Run();
}

}  // namespace H265Enc
