/*
 * Remembers how the tasks of drawn job numbers ended, in a ring of recent drawings and in a bit
 * for each number. ReserveDrawing does the allocating, so that Draw after it needs no memory. A
 * freed failure goes into both records while it is recent, because its ring entry is overwritten
 * sooner than its bit, which lasts until the number is drawn again. Answers come from the ring
 * first, and from the bit once the drawing is too old.
 */
#include "scheduler/src/handle_history.h"

#include <algorithm>
#include <new>

bool HandleHistory::ReserveDrawing() try {
  constexpr size_t kFirstRoom = 64;
  std::unique_ptr<FailureBlock>& block = failureBlocks_[NextJobId(lastJobId_) / kNumbersPerBlock];
  if (!block) block = std::make_unique<FailureBlock>();
  // Room doubles from 64 entries up to the full ring of 131,072.
  if (recent_.size() < kRecentDrawings && recent_.size() == recent_.capacity()) {
    recent_.reserve(std::clamp<size_t>(2 * recent_.size(), kFirstRoom, kRecentDrawings));
  }
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

zvxSyncHandle HandleHistory::Draw(uint32_t taskIndex) {
  lastJobId_ = NextJobId(lastJobId_);
  // The bit was an earlier task's.
  BlockOf(lastJobId_)->reset(BitOf(lastJobId_));
  lastDrawing_[taskIndex] = drawings_;
  const Entry entry{.taskIndex = static_cast<uint16_t>(taskIndex), .fate = kDrawn};
  if (recent_.size() < kRecentDrawings) {
    recent_.push_back(entry);
  } else {
    recent_[drawings_ % kRecentDrawings] = entry;
  }
  ++drawings_;
  return MakeSyncHandle(lastJobId_, taskIndex);
}

void HandleHistory::RecordFreedFailure(zvxSyncHandle handle, std::optional<zvxStatusCode> unanswered) {
  // Counted from the object's latest drawing, not by AgeOf, whose remainder would hide that the
  // number has come round. After 10 drawings, one at index 7 has age 2.
  const uint64_t age = drawings_ - 1 - lastDrawing_[TaskIndexOf(handle)];
  if (age >= kLastJobId) return;
  const uint32_t jobId = JobIdOf(handle);
  BlockOf(jobId)->set(BitOf(jobId));
  if (age < kRecentDrawings) RecentEntry(age).fate = unanswered ? FateOfUnanswered(*unanswered) : kFreed;
}

zvxStatusCode HandleHistory::AnswerOf(zvxSyncHandle handle) const {
  const uint32_t jobId = JobIdOf(handle);
  const uint64_t age = AgeOf(jobId);
  if (age == kNeverDrawn) return ZVX_E_BAD_HANDLE;
  if (age >= kRecentDrawings) return BlockOf(jobId)->test(BitOf(jobId)) ? ZVX_E_BAD_HANDLE : ZVX_OK;
  const Entry& entry = RecentEntry(age);
  if (entry.taskIndex != TaskIndexOf(handle)) return ZVX_E_BAD_HANDLE;
  if (entry.fate == kDrawn) return ZVX_OK;
  return entry.fate == kFreed ? ZVX_E_BAD_HANDLE : StatusOfUnanswered(entry.fate);
}

zvxStatusCode HandleHistory::TakeAnswerOf(zvxSyncHandle handle) {
  const zvxStatusCode answer = AnswerOf(handle);
  // Only a recent drawing keeps a failure that no wait had answered.
  if (answer != ZVX_OK && answer != ZVX_E_BAD_HANDLE) RecentEntry(AgeOf(JobIdOf(handle))).fate = kFreed;
  return answer;
}

void HandleHistory::Clear() {
  drawings_ = 0;
  lastJobId_ = 0;
  recent_ = {};
  lastDrawing_ = {};
  for (std::unique_ptr<FailureBlock>& block : failureBlocks_) block.reset();
}

// Job numbers run in a circle that leaves out 0. When 2 was drawn last, kLastJobId is 2 drawings
// old, as the remainder of 2 + kLastJobId - kLastJobId shows.
uint64_t HandleHistory::AgeOf(uint32_t jobId) const {
  const uint64_t age = (uint64_t{lastJobId_} + kLastJobId - jobId) % kLastJobId;
  return jobId != 0 && age < drawings_ ? age : kNeverDrawn;
}
