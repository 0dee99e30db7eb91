/*
 * Replays pictures in coding order through a decoder's picture buffer and throws a Fault at a
 * breach. Decode derives the POC, drops what the reference set leaves out, outputs pictures until
 * there is room, stores the new one and outputs again down to the reorder limit. A picture leaves
 * the map once it neither waits for output nor serves as reference. Flush has to follow the last
 * picture, or the order of those still waiting stays untested.
 */
#include "tests/support/picture_buffer_model.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/fault.h"

int PictureBufferModel::Decode(const Picture& picture, int64_t displayTime) {
  Require(started_ || picture.idr, "the first picture is no IDR picture");
  started_ = true;
  int poc = 0;
  if (picture.idr) {
    // POCs start again from 0 here, so the old pictures have to go out first or their keys would
    // mix with the new ones.
    Flush();
    previousPoc_ = 0;
  } else {
    poc = DerivePoc(picture.pocLsb);
    ApplyRps(picture.rps, poc);
  }
  // One output may free nothing, since a picture that is still a reference stays stored; hence the
  // loop.
  while (std::ssize(pictures_) >= limits_.capacity) {
    Require(WaitingCount() > 0, "POC ", poc, " finds the picture buffer full");
    OutputEarliest();
  }
  Require(pictures_.emplace(poc, Stored{displayTime}).second, "POC ", poc, " comes twice");
  while (WaitingCount() > limits_.maxReordered) OutputEarliest();
  return poc;
}

void PictureBufferModel::Flush() {
  while (WaitingCount() > 0) OutputEarliest();
  pictures_.clear();
}

int PictureBufferModel::DerivePoc(int pocLsb) {
  const int range = 1 << limits_.pocLsbBits;
  Require(pocLsb >= 0 && pocLsb < range, "POC bits ", pocLsb);
  const int previousLsb = previousPoc_ % range;
  int poc = previousPoc_ - previousLsb + pocLsb;
  // With 4 bits the range is 16: after POC 14, bits 2 give 2 at first, and the gap of 12 lifts it
  // to 18.
  if (previousLsb - pocLsb >= range / 2) poc += range;
  // After POC 16, bits 14 give 30 at first, and this brings it back to 14.
  if (pocLsb - previousLsb > range / 2) poc -= range;
  Require(poc > 0 || previousPoc_ == 0, "the leading POC ", poc, " follows a trailing picture");
  if (poc > 0) previousPoc_ = poc;
  return poc;
}

void PictureBufferModel::ApplyRps(const std::vector<RpsEntry>& rps, int poc) {
  Require(std::ssize(rps) < limits_.capacity, "POC ", poc, " keeps ", rps.size(), " pictures");
  for (const RpsEntry& entry : rps) {
    const int named = poc + entry.pocOffset;
    // The test for presence has to come first, because operator[] would insert a missing POC.
    Require(pictures_.contains(named) && pictures_[named].reference, "POC ", poc, " misses POC ", named);
    Require(std::abs(entry.pocOffset) < 1 << (limits_.pocLsbBits - 1), "POC ", poc, " is too far from POC ", named);
    Require(poc < 0 || named >= 0, "POC ", poc, " keeps the leading POC ", named);
  }
  for (auto& [storedPoc, stored] : pictures_) {
    // A picture left out once loses its mark for good, so a later set that names it fails above.
    stored.reference = std::ranges::count(rps, storedPoc - poc, &RpsEntry::pocOffset) != 0;
  }
  RemoveUnused();
}

int PictureBufferModel::WaitingCount() const {
  return static_cast<int>(std::ranges::count_if(pictures_, [](const auto& entry) { return entry.second.waiting; }));
}

void PictureBufferModel::OutputEarliest() {
  // Needs a waiting picture, which the callers make sure of. The map is sorted by POC, so the
  // first one found is the earliest.
  auto& [poc, stored] = *std::ranges::find_if(pictures_, [](const auto& entry) { return entry.second.waiting; });
  Require(stored.displayTime > lastDisplayTime_, "POC ", poc, " is output out of order");
  lastDisplayTime_ = stored.displayTime;
  stored.waiting = false;
  RemoveUnused();
}

void PictureBufferModel::RemoveUnused() {
  std::erase_if(pictures_, [](const auto& entry) { return !entry.second.waiting && !entry.second.reference; });
}
