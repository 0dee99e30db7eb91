// Hands out the CTUs of one pass over a picture to the workers, and tells when a CTU's upper neighbours are finished.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

namespace H265Enc {

struct CtuPosition {
  int row = 0;
  int column = 0;
};

// A pass either claims whole rows or single CTUs, never both.
class Wavefront {
 public:
  Wavefront(int rows, int columns) : columns_(columns), rows_(rows) {}

  // Before the workers start.
  void Reset();
  // Makes every claim and wait fail from now on, so that no worker waits for one that has given up.
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }

  std::optional<int> ClaimRow();
  // Waits for the CTU above and to the right, if that lies in the slice. False when the pass was stopped.
  bool AwaitNeighbours(CtuPosition ctu, int sliceFirstCtu) const;

  // The topmost CTU that can be coded in a picture of one slice. Waits for one while any is left.
  std::optional<CtuPosition> ClaimCtu();

  // Publishes the CTU's samples, coding data and contexts to the row below, and gives up a claim of `ClaimCtu`.
  void Finish(CtuPosition ctu);

 private:
  // A cache line each, because neighbouring rows are written by different threads.
  struct alignas(64) RowProgress {
    std::atomic<int> lastCodedColumn = -1;
    std::atomic<bool> busy = false;
  };

  bool IsReady(CtuPosition ctu, int sliceFirstCtu) const;
  bool TryClaim(CtuPosition ctu);
  bool IsStopped() const { return stopped_.load(std::memory_order_relaxed); }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  const int columns_;
  std::vector<RowProgress> rows_;
  std::atomic<int> nextRow_ = 0;
  std::atomic<int> finishedRows_ = 0;
  std::atomic<bool> stopped_ = false;
};

}  // namespace H265Enc
