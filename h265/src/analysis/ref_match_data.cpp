/*
 * Keeps one entry per GPU slot, empty while the slot is free, so that one linear search serves
 * both looking up a POC and finding room.
 */
#include "h265/src/analysis/ref_match_data.h"

#include <algorithm>

#include "h265/src/analysis/kr_runtime_error.h"

namespace H265Enc {

// Does not check whether the POC already has a slot, so a caller has to ask FindSlot first or the
// picture takes two.
int H265RefMatchData::AddFrame(int poc) {
  const int slot = FirstHolding(std::nullopt);
  if (slot == kNoSlot) throw KrRuntimeError();
  pocs_[slot] = poc;
  return slot;
}

void H265RefMatchData::Invalidate(H265FrameList& dpb) {
  for (std::optional<int>& poc : pocs_) {
    const H265Frame* const frame = poc ? dpb.FindByPoc(*poc) : nullptr;
    if (!frame || !frame->encoded) poc.reset();
  }
}

void H265RefMatchData::Clear() { std::ranges::fill(pocs_, std::nullopt); }

int H265RefMatchData::FirstHolding(std::optional<int> poc) const {
  const auto found = std::ranges::find(pocs_, poc);
  return found == pocs_.end() ? kNoSlot : static_cast<int>(found - pocs_.begin());
}

}  // namespace H265Enc
