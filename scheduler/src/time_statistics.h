// The routine time that each priority has had of late. It keeps normal tasks from starving the low ones.
#pragma once

#include <array>
#include <cstdint>

#include "scheduler/src/task_record.h"

class TimeStatistics {
 public:
  // Bit p is set when priority p has had more than its share of the time spent on itself and the priorities below.
  uint32_t PrioritiesOverShare() const {
    constexpr uint64_t kSharePercent[kTaskPriorities] = {100, 75, 100};
    uint32_t overShare = 0;
    uint64_t upTo = 0;
    for (uint32_t priority = 0; priority < kTaskPriorities; ++priority) {
      const uint64_t own = SumTimeStatistics(priority);
      upTo += own;
      if (kSharePercent[priority] * upTo < 100 * own) overShare |= 1u << priority;
    }
    return overShare;
  }

  // `now` is the millisecond timer, which may wrap.
  void Add(uint32_t priority, uint64_t cycles, uint32_t now) {
    if (now - buckets_[current_].start > kBucketMilliseconds) {
      current_ = (current_ + 1) % buckets_.size();
      buckets_[current_] = {now, {}};
    }
    buckets_[current_].cycles[priority] += cycles;
  }

 private:
  static constexpr uint32_t kBucketMilliseconds = 500;

  struct Bucket {
    uint32_t start;
    std::array<uint64_t, kTaskPriorities> cycles;
  };

  uint64_t SumTimeStatistics(uint32_t priority) const {
    uint64_t sum = 0;
    for (const Bucket& bucket : buckets_) sum += bucket.cycles[priority];
    return sum;
  }

  std::array<Bucket, 4> buckets_ = {};
  size_t current_ = 0;
};
