#include "h265/src/ctu/intra/intra_references.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "h265/kernels/kernel_table.h"

namespace H265Enc {
namespace {

constexpr uint8_t kMidGrey = 128;

// Gathers the references of a block of `kSize` x `kSize` samples of a plane; a chroma sample is a (U, V) pair.
template <Plane kPlane, int kSize>
class ReferenceGatherer {
 public:
  ReferenceGatherer(const CtuSite& site, const QuadBlock& block, uint8_t* refs)
      : site_(site), block_(block), picture_(site.Reconstruction(block)[kPlane]), refs_(refs) {}

  void Gather() const {
    // Slices are runs of CTUs, so with the corner the samples to the left and above are there too.
    if (!site_.pps.constrained_intra_pred_flag && site_.Neighbour(block_.x - 1, block_.y - 1)) {
      GatherSurrounded();
    } else {
      GatherUnitByUnit();
    }
  }

 private:
  static constexpr int kBytes = kPlane == Plane::kLuma ? 1 : 2;  // also the luma samples that a sample spans
  static constexpr int kAbove = 1, kLeft = 2 * kSize + 1;        // where the two sides start

  uint8_t* Ref(int index) const { return refs_ + index * kBytes; }
  const uint8_t* Sample(int x, int y) const { return picture_.Row(y) + x * kBytes; }
  static void Copy(const uint8_t* from, uint8_t* to, int count = 1) { std::memcpy(to, from, count * kBytes); }

  // Each extension is a block of this size: it is coded or not as a whole, and only the picture's edge can cut it.
  void GatherSurrounded() const {
    const int right = block_.x + block_.Size(), bottom = block_.y + block_.Size();
    const auto extent = [&](int x, int y, int lumaRoom) {
      return site_.EarlierNeighbour(x, y, block_.absPartIdx) ? std::min(kSize, lumaRoom / kBytes) : 0;
    };
    const int aboveRight = extent(right, block_.y - 1, site_.widthLeft - right);
    const int belowLeft = extent(block_.x - 1, bottom, site_.heightLeft - bottom);

    Copy(Sample(-1, -1), Ref(0), 1 + kSize);
    CopyRun(Sample(0, -1), kBytes, Ref(kAbove), aboveRight);
    const ConstBlockView left = picture_.Crop(-kBytes, 0, kBytes, 2 * kSize);
    uint8_t* const leftRefs = Ref(kLeft);
    for (int y = 0; y < kSize; ++y) Copy(left.Row(y), leftRefs + y * kBytes);
    CopyRun(left.data, left.pitch, leftRefs, belowLeft);
  }

  // Extends a side whose first half is in place by `count` samples, and then by copies of the last one.
  static void CopyRun(const uint8_t* side, ptrdiff_t step, uint8_t* refs, int count) {
    uint8_t* const extension = refs + kSize * kBytes;
    if (count == kSize && step == kBytes) return Copy(side + kSize * step, extension, kSize);
    uint8_t last[kBytes];
    Copy(side + (kSize + count - 1) * step, last);
    for (int i = 0; i < kSize; ++i) Copy(last, extension + i * kBytes);
    for (int i = 0; i < count; ++i) Copy(side + (kSize + i) * step, extension + i * kBytes);
  }

  bool IsAvailable(int x, int y) const {
    const CuPartData* unit = site_.EarlierNeighbour(block_.x + x * kBytes, block_.y + y * kBytes, block_.absPartIdx);
    return unit && (!site_.pps.constrained_intra_pred_flag || unit->IsIntra());
  }

  // The path of the references: up the left side from the bottom, through the corner and along the top. These give a
  // step's place in the picture, relative to the block, and its reference.
  static int PathX(int step) { return std::max(step - 2 * kSize, 0) - 1; }
  static int PathY(int step) { return std::max(2 * kSize - step, 0) - 1; }
  static int PathRef(int step) { return step < 2 * kSize ? 4 * kSize - step : step - 2 * kSize; }

  // Walks the path a unit of records at a time: a unit is available or not as a whole, so it is copied or filled
  // without a test for each sample. A missing sample repeats the one before it, and those before the first available
  // one repeat that.
  void GatherUnitByUnit() const {
    const int unitSide = site_.params.partSize / kBytes;
    const uint8_t* previous = nullptr;  // the last available sample so far
    for (int step = 0; step <= 4 * kSize;) {
      const int end = step + (step == 2 * kSize ? 1 : unitSide);
      if (IsAvailable(PathX(step), PathY(step))) {
        if (!previous) FillPath(0, step, Sample(PathX(step), PathY(step)));
        CopyUnit(step, end);
        previous = Sample(PathX(end - 1), PathY(end - 1));
      } else if (previous) {
        FillPath(step, end, previous);
      }
      step = end;
    }
    if (!previous) std::memset(refs_, kMidGrey, (4 * kSize + 1) * kBytes);
  }

  // A unit lies on one side, or is the corner.
  void CopyUnit(int from, int to) const {
    if (from > 2 * kSize) return Copy(Sample(PathX(from), -1), Ref(PathRef(from)), to - from);
    for (int step = from; step < to; ++step) Copy(Sample(-1, PathY(step)), Ref(PathRef(step)));
  }

  // Gives the steps from `from` to `to` the value of `sample`, on either side of the corner.
  void FillPath(int from, int to, const uint8_t* sample) const {
    uint8_t value[kBytes];
    Copy(sample, value);
    for (int step = from; step < to; ++step) Copy(value, Ref(PathRef(step)));
  }

  const CtuSite& site_;
  const QuadBlock& block_;
  const ConstBlockView picture_;
  uint8_t* const refs_;
};

}  // namespace

void FillIntraRefLuma(const CtuSite& site, const QuadBlock& block, IntraRefSamples& refs) {
  switch (block.Size()) {
    case 4: return ReferenceGatherer<Plane::kLuma, 4>(site, block, refs.samples).Gather();
    case 8: return ReferenceGatherer<Plane::kLuma, 8>(site, block, refs.samples).Gather();
    case 16: return ReferenceGatherer<Plane::kLuma, 16>(site, block, refs.samples).Gather();
    default: return ReferenceGatherer<Plane::kLuma, 32>(site, block, refs.samples).Gather();
  }
}

void FillIntraRefChroma(const CtuSite& site, const QuadBlock& block, IntraRefSamplesUV& refs) {
  switch (block.Size()) {
    case 8: return ReferenceGatherer<Plane::kChroma, 4>(site, block, refs.samples).Gather();
    case 16: return ReferenceGatherer<Plane::kChroma, 8>(site, block, refs.samples).Gather();
    default: return ReferenceGatherer<Plane::kChroma, 16>(site, block, refs.samples).Gather();
  }
}

void SmoothIntraRefs(const H265SPS& sps, int size, IntraRefSamples& refs) {
  constexpr int kFlatLimit = 8;
  const uint8_t* samples = refs.samples;
  const auto isFlat = [&](int sideEnd) {
    return std::abs(samples[0] + samples[sideEnd] - 2 * samples[sideEnd - size]) < kFlatLimit;
  };
  if (sps.strong_intra_smoothing_enabled_flag && size == kMaxIntraSize && isFlat(2 * size) && isFlat(4 * size)) {
    Kernels().IntraFilterRefStrong8u(refs, size, samples[0], samples[4 * size], samples[2 * size]);
  } else {
    Kernels().IntraFilterRef8u(refs, size);
  }
}

}  // namespace H265Enc
