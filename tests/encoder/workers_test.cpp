// The worker region and the wavefront, with threads of the test's own in the scheduler's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "h265/src/encoder/wavefront.h"
#include "h265/src/encoder/worker_region.h"
#include "shared/src/common_core.h"

namespace H265Enc {
namespace {

// Helper threads poll the region for work, and RunOnAll holds each job back until three workers
// are in it, so that they really compete. One test lets them code a grid of CTUs through the
// wavefront, by single CTUs or by whole rows, and checks order and count. The other blocks them on
// a CTU that is never finished and checks that a stop and an exception bring all of them out.
constexpr int kThreads = 3;

struct Workers : testing::Test {
  Workers() {
    EXPECT_EQ(region.Init(), ZVX_OK);
    // One more than the region admits.
    for (int i = 0; i < kThreads; ++i) {
      helpers.emplace_back([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
          if (!region.Join()) std::this_thread::yield();
        }
      });
    }
  }

  // No worker begins before all are there.
  void RunOnAll(const WorkerRegion::Job& job) {
    std::atomic<int> present = 0;
    region.Run(kThreads, [&](int worker) {
      // Each worker sets its own bit, and finding it set would mean that two share a number. The
      // wait ends at 7, all three bits, and has no timeout: a missing worker hangs the test.
      EXPECT_EQ(present.fetch_or(1 << worker) & 1 << worker, 0);
      while (present != (1 << kThreads) - 1) std::this_thread::yield();
      job(worker);
    });
  }

  CommonCORE core{1, nullptr};
  WorkerRegion region{core, this};
  // Declared last and so destroyed first: the threads are stopped and joined while the region they
  // poll still exists.
  std::vector<std::jthread> helpers;
};

TEST_F(Workers, CodeEveryCtuOnceAndAfterItsNeighbours) {
  constexpr int kRows = 6;
  for (int round = 0; round < 8; ++round) {
    // Gives 1, 4, 7 and 10 columns, each in two rounds, first by CTUs and then by rows.
    const int columns = 1 + 3 * (round / 2);
    const bool wholeRows = round % 2;
    // Plain memory, so that the thread sanitizer sees whether the wavefront orders it.
    std::vector<int> visits(kRows * columns);
    Wavefront wavefront(kRows, columns);
    const auto code = [&](CtuPosition ctu) {
      const int address = ctu.row * columns + ctu.column;
      EXPECT_TRUE(ctu.column == 0 || visits[address - 1] == 1);
      // Above and to the right, or straight above in the last column. With 4 columns, address 5
      // looks at 2, and address 7 at 3.
      EXPECT_TRUE(ctu.row == 0 || visits[address - columns + (ctu.column + 1 < columns)] == 1);
      std::this_thread::yield();
      // Must precede Finish, which lets the neighbours read this entry.
      ++visits[address];
      wavefront.Finish(ctu);
    };
    RunOnAll([&](int) {
      while (const auto ctu = wholeRows ? std::nullopt : wavefront.ClaimCtu()) code(*ctu);
      while (const auto row = wholeRows ? wavefront.ClaimRow() : std::nullopt) {
        for (CtuPosition ctu{*row, 0}; ctu.column < columns && wavefront.AwaitNeighbours(ctu, 0); ++ctu.column)
          code(ctu);
      }
    });
    EXPECT_EQ(std::ranges::count(visits, 1), kRows * columns) << columns << " columns, whole rows " << wholeRows;
  }
}

TEST_F(Workers, AllLeaveWhenAnyOfThemThrows) {
  Wavefront wavefront(4, 4);
  // With 4 columns, {2, 0} is address 8, where the slice itself begins, so the unfinished row
  // above does not count.
  EXPECT_TRUE(wavefront.AwaitNeighbours({2, 0}, 8)) << "an earlier slice is not waited for";
  for (int thrower = 0; thrower < kThreads; ++thrower) {
    wavefront.Reset();
    // With the first CTU unfinished no other becomes ready, so the workers below can leave only
    // through Stop.
    ASSERT_TRUE(wavefront.ClaimCtu());  // and never finished
    std::atomic<int> left = 0;
    const auto job = [&](int worker) {
      if (worker == thrower) {
        wavefront.Stop();
        throw std::runtime_error("no memory");
      }
      // Worker 1 waits in ClaimCtu, 0 and 2 in AwaitNeighbours, so both kinds of wait are broken
      // off.
      EXPECT_FALSE(worker % 2 ? wavefront.ClaimCtu().has_value() : wavefront.AwaitNeighbours({1, 0}, 0));
      ++left;
    };
    EXPECT_THROW(RunOnAll(job), std::runtime_error);
    // Run may pass the exception on only after the other two have left, as the job uses locals of
    // this test.
    EXPECT_EQ(left, kThreads - 1);
    EXPECT_FALSE(region.Join());
  }
  EXPECT_NO_THROW(RunOnAll([](int) {}));
}

}  // namespace
}  // namespace H265Enc
