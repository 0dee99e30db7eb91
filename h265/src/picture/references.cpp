/*
 * Settles which pictures a frame may refer to, and leaves the DPB's marks, the slice header's
 * values and the frame's lists in agreement. The SPS's set is tried first; if a picture is
 * missing, the DPB is thinned out and a set is built from what remains. Either way the set is then
 * applied to the DPB, and the pictures it marks as used fill both lists. The DPB is changed for
 * good, so frames must pass through here in coding order.
 */
#include "h265/src/picture/references.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace H265Enc {
namespace {

using Frames = std::vector<const H265Frame*>;

// A trailing picture's set may not name a leading picture (H.265 8.3.2).
void DropLeadingPictures(H265FrameList& dpb) {
  for (H265Frame& reference : dpb) {
    if (reference.poc < 0) reference.DropReferenceMarks();
  }
}

bool HoldsAllPictures(H265FrameList& dpb, const H265ShortTermRps& rps, int poc) {
  // Pictures that the set only keeps for later frames must be present too, not just those that
  // this frame uses.
  for (int i = 0; i < rps.Size(); ++i) {
    if (!dpb.FindByPoc(poc + rps.PocOffset(i))) return false;
  }
  return true;
}

// Drops references until the rest may stand in one set. Later pictures stay, because waiting B frames need them.
void LimitReferences(const H265EncoderParams& params, const H265SPS& sps, H265FrameList& dpb, int poc) {
  // Only frames that failed can open such a gap.
  for (H265Frame& reference : dpb) {
    // With a half range of 128, a frame at POC 200 drops a reference at 72 but keeps one at 73.
    // Later pictures give a negative distance and pass.
    if (poc - reference.poc >= sps.PocLsbHalfRange()) reference.DropReferenceMarks();
  }
  const int limit = std::min(params.maxReferences - 1, sps.ordering.max_dec_pic_buffering_minus1);
  while (dpb.CountRefs() > limit) {
    H265Frame* dropped = dpb.FindFarthestShortTermRef(poc);
    if (!dropped) dropped = dpb.FindNearestLongTermRef(poc);
    // Without this the loop would never end when neither search finds a picture to drop.
    if (!dropped) break;
    dropped->DropReferenceMarks();
  }
}

// The short-term references before (`direction` -1) or after (1) the picture, nearest first.
Frames ReferencesOnSide(const H265FrameList& dpb, int poc, int direction) {
  Frames frames;
  for (const H265Frame& reference : dpb) {
    // The product is positive only on the wanted side; a distance of 0 is on neither.
    if (reference.shortTermRef && (reference.poc - poc) * direction > 0) frames.push_back(&reference);
  }
  // The header codes each entry as a distance from the one before it, so the order must run
  // outwards from the current picture.
  std::ranges::sort(frames, {}, [poc](const H265Frame* frame) { return std::abs(frame->poc - poc); });
  return frames;
}

// Of the earlier pictures, those that start a P cycle are used first.
void AppendEarlierPictures(H265ShortTermRps& rps, const Frames& frames, int poc, int usedCount) {
  const auto cycleStarts = static_cast<int>(std::ranges::count(frames, 0, &H265Frame::pCycle));
  // With `usedCount` 2 and the P cycle positions 3, 2, 0, nearest first, one start leaves room for
  // one other: the first and third frames are used. The second still enters the set, unused, and
  // so stays in the DPB. A negative `othersLeft` means that the starts take all the room.
  int startsLeft = usedCount, othersLeft = usedCount - cycleStarts;
  for (const H265Frame* frame : frames) {
    int& left = frame->pCycle == 0 ? startsLeft : othersLeft;
    rps.Append(frame->poc - poc, left-- > 0);
  }
}

H265ShortTermRps BuildSliceRps(const H265EncoderParams& params, const H265FrameList& dpb, int poc,
                               const H265Slice& slice) {
  H265ShortTermRps rps;
  AppendEarlierPictures(rps, ReferencesOnSide(dpb, poc, -1), poc, slice.type == SliceType::kI ? 0 : slice.numRefIdx[0]);
  int laterLeft = slice.type == SliceType::kB ? params.numRefsList1 + 1 : 0;
  for (const H265Frame* frame : ReferencesOnSide(dpb, poc, 1)) rps.Append(frame->poc - poc, laterLeft-- > 0);
  return rps;
}

// Returns the pictures that the current one uses: those before it, and those after it.
std::array<Frames, kNumRefLists> MarkByRps(H265FrameList& dpb, const H265ShortTermRps& rps, int poc) {
  std::array<Frames, kNumRefLists> used;
  dpb.ClearRpsMarks();
  for (int i = 0; i < rps.Size(); ++i) {
    // This finds a picture for every entry, because the set was either checked against the DPB or
    // built from it.
    H265Frame* const reference = dpb.FindByPoc(poc + rps.PocOffset(i));
    reference->rpsMark = true;
    // The earlier pictures come first in the set, so the comparison yields 0 for them and 1 for
    // the later ones.
    if (rps.used_by_curr_pic_flag[i]) used[i >= rps.num_negative_pics].push_back(reference);
  }
  dpb.DropUnmarkedRefs();
  return used;
}

void MapList1ToList0(RefLists& lists, const H265Slice& slice) {
  const auto first = lists.list[0].frames.begin(), last = first + slice.numRefIdx[0];
  for (int i = 0; i < slice.numRefIdx[1]; ++i) {
    // Only active entries are searched. At POC 12 with references 8 and 16, list 0 is 8, 16 and
    // list 1 is 16, 8, which maps to 1, 0.
    const auto found = std::find(first, last, lists.list[1].frames[i]);
    lists.list1ToList0[i] = static_cast<int8_t>(found == last ? -1 : found - first);
  }
}

void BuildRefLists(H265FrameList& dpb, H265Frame& frame, H265Slice& slice) {
  const auto used = MarkByRps(dpb, slice.rps, frame.poc);
  const auto total = static_cast<int>(used[0].size() + used[1].size());
  // The type must be settled before the counts, which depend on it.
  if (total == 0) slice.type = SliceType::kI;
  if (slice.type == SliceType::kI) slice.numRefIdx[0] = 0;
  if (slice.type != SliceType::kB) slice.numRefIdx[1] = 0;

  RefLists& lists = frame.refLists = {};
  for (int list = 0; list < kNumRefLists; ++list) {
    // Lowering the count keeps the list from wrapping round.
    slice.numRefIdx[list] = std::min(slice.numRefIdx[list], total);
    const Frames &first = used[list], &second = used[1 - list];
    for (size_t i = 0; i < static_cast<size_t>(slice.numRefIdx[list]); ++i) {
      // Each list starts with its own side and goes on with the other. `i` stays below `total`, so
      // the second index is in range.
      const H265Frame* const reference = i < first.size() ? first[i] : second[i - first.size()];
      lists.list[list].frames[i] = reference;
      // A distance of 200 is stored as 127; without the clamp it would wrap to -56.
      lists.list[list].pocDelta[i] = static_cast<int8_t>(std::clamp(frame.poc - reference->poc, INT8_MIN, INT8_MAX));
      lists.list[list].longTerm[i] = reference->longTermRef;
      if (reference->poc > frame.poc) lists.noBackwardRefs = false;
    }
  }
  MapList1ToList0(lists, slice);
}

}  // namespace

void ChooseReferences(const H265EncoderParams& params, const H265SPS& sps, H265FrameList& dpb, H265Frame& frame,
                      H265Slice& slice) {
  if (!frame.idr) {
    // This has to precede the check below, or a set that names a leading picture could pass it.
    if (frame.poc > 0) DropLeadingPictures(dpb);
    slice.rps = sps.short_term_ref_pic_sets[slice.spsRpsIndex];
    if (!HoldsAllPictures(dpb, slice.rps, frame.poc)) {
      LimitReferences(params, sps, dpb, frame.poc);
      slice.rps = BuildSliceRps(params, dpb, frame.poc, slice);
      slice.spsRpsIndex = H265Slice::kOwnRps;
    }
  }
  BuildRefLists(dpb, frame, slice);
}

}  // namespace H265Enc
