/*
 * Builds a PU's merge candidates in a fixed order, because a merge index stands for a position in
 * this list. The builder serves one call, and its steps append to `list_` at `count_`: spatial
 * neighbours, the temporal candidate, combined pairs when there are two lists, then zero vectors
 * until the list is full. Only then are candidates cut to one list and repeats blanked, and both
 * steps leave every index where it was.
 */
#include <algorithm>

#include "h265/src/ctu/inter/motion_candidates.h"

namespace H265Enc {
namespace {

class MergeListBuilder {
 public:
  MergeListBuilder(const CtuSite& site, const PuInfo& pu) : site_(site), pu_(pu), lists_(site.NumRefLists()) {}

  MergeCandList Build(const PuNeighbours& neighbours) {
    AddSpatial(neighbours);
    AddTemporal();
    if (lists_ == kNumRefLists) AddCombined();
    AddZero();
    // This comes before the repeats are blanked, as two pairs that differ in list 1 alone become
    // equal once it is dropped.
    if (pu_.rect.ForbidsBiPrediction()) DropSecondLists();
    BlankRepeats();
    return list_;
  }

 private:
  bool IsFull() const { return count_ == kMergeCandidates; }
  void Add(const Motion& motion) { list_[count_++] = motion; }

  // Null for a neighbour in the PU's own merge estimation region.
  const CuPartData* OutsideRegion(const CuPartData* unit, int dx, int dy) const {
    const int x = site_.ctuX + pu_.rect.x, y = site_.ctuY + pu_.rect.y;
    // Positions in one region differ only in the bits below the level. At level 3, x = 8 with dx =
    // -1 gives 8 ^ 7 = 15, which leaves a bit after the shift, so the unit is kept; x = 12 gives
    // 12 ^ 11 = 7, which leaves none.
    return ((x ^ (x + dx)) | (y ^ (y + dy))) >> site_.pps.log2_parallel_merge_level ? unit : nullptr;
  }

  void AddUnlessSame(const CuPartData* unit, const CuPartData* first, const CuPartData* second = nullptr) {
    if (!unit) return;
    const Motion motion = unit->GetMotion();
    const auto repeats = [&](const CuPartData* other) { return other && IsSameMotion(motion, other->GetMotion()); };
    if (!repeats(first) && !repeats(second)) Add(motion);
  }

  // The second of two PUs never merges with the first: that would be the CU of one PU.
  void AddSpatial(const PuNeighbours& neighbours) {
    const int width = pu_.rect.width, height = pu_.rect.height;
    const bool second = pu_.index == 1;
    const CuPartData* a1 =
        second && IsSideBySide(pu_.partMode) ? nullptr : OutsideRegion(neighbours.a1, -1, height - 1);
    const CuPartData* b1 = second && IsStacked(pu_.partMode) ? nullptr : OutsideRegion(neighbours.b1, width - 1, -1);
    AddUnlessSame(a1, nullptr);
    AddUnlessSame(b1, a1);
    AddUnlessSame(OutsideRegion(neighbours.b0, width, -1), b1);
    AddUnlessSame(OutsideRegion(neighbours.a0, -1, height), a1);
    // Stopping at four spatial candidates matters because `Add` does not check for room, and the
    // temporal candidate follows without a test.
    if (count_ < 4) AddUnlessSame(OutsideRegion(neighbours.b2, -1, -1), a1, b1);
  }

  void AddTemporal() {
    Motion motion;
    for (int list = 0; list < lists_; ++list) {
      if (const auto mv = GetCollocatedMv(site_, pu_.rect, list, 0)) motion.Set(list, 0, *mv);
    }
    if (!motion.IsNone()) Add(motion);
  }

  void AddCombined() {
    static constexpr int kPairs[][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1},
                                        {0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 3}, {3, 2}};
    const auto& refs = site_.Refs().list;
    // The bound is taken before the loop adds anything. The first n(n - 1) pairs use only indices
    // below n, so three candidates give six pairs and no unfilled entry is read.
    for (int pair = 0, pairs = count_ * (count_ - 1); pair < pairs && !IsFull(); ++pair) {
      const Motion &first = list_[kPairs[pair][0]], &second = list_[kPairs[pair][1]];
      if (!first.Uses(0) || !second.Uses(1)) continue;
      const bool samePicture = refs[0].pocDelta[first.refIdx[0]] == refs[1].pocDelta[second.refIdx[1]];
      if (samePicture && first.mv[0] == second.mv[1]) continue;
      Add({{first.mv[0], second.mv[1]}, {first.refIdx[0], second.refIdx[1]}});
    }
  }

  void AddZero() {
    const auto& active = site_.slice->numRefIdx;
    const int refCount = lists_ == 1 ? active[0] : std::min(active[0], active[1]);
    for (int k = 0; !IsFull(); ++k) {
      Motion motion;
      // With two references, successive zero candidates use the indices 0, 1, 0, 0 and so on.
      for (int list = 0; list < lists_; ++list) motion.Set(list, k < refCount ? k : 0, {});
      Add(motion);
    }
  }

  void DropSecondLists() {
    for (Motion& motion : list_) {
      if (motion.IsBi()) motion.Set(1, -1, {});
    }
  }

  void BlankRepeats() {
    for (int i = kMergeCandidates - 1; i > 0; --i) {
      const auto same = [&](const Motion& earlier) { return IsSameMotion(earlier, list_[i]); };
      if (std::any_of(list_.begin(), list_.begin() + i, same)) list_[i] = {};
    }
  }

  const CtuSite& site_;
  const PuInfo& pu_;
  const int lists_;
  MergeCandList list_;
  int count_ = 0;
};

}  // namespace

MergeCandList BuildMergeList(const CtuSite& site, const PuInfo& pu, const PuNeighbours& neighbours) {
  return MergeListBuilder(site, pu).Build(neighbours);
}

}  // namespace H265Enc
