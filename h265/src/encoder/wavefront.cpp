/*
 * Coordinates workers through atomics alone, with waits that poll instead of blocking. Each row's
 * `lastCodedColumn` is the progress that IsReady checks; the release store in Finish pairs with
 * its acquire load, so a worker that sees a column also sees what was written for it.
 */
#include "h265/src/encoder/wavefront.h"

#include <algorithm>

#include "shared/os/thread.h"

namespace H265Enc {
namespace {

void GiveWay() {
  Kelp::Pause();
  Kelp::YieldThread();
}

}  // namespace

void Wavefront::Reset() {
  for (RowProgress& row : rows_) {
    row.lastCodedColumn = -1;
    row.busy = false;
  }
  nextRow_ = 0;
  finishedRows_ = 0;
  stopped_ = false;
}

std::optional<int> Wavefront::ClaimRow() {
  // Relaxed order is enough to give each row to one worker. The counter runs past the last row, as
  // each failed claim raises it too.
  const int row = nextRow_.fetch_add(1, std::memory_order_relaxed);
  if (row >= RowCount() || IsStopped()) return std::nullopt;
  return row;
}

bool Wavefront::AwaitNeighbours(CtuPosition ctu, int sliceFirstCtu) const {
  for (; !IsStopped(); GiveWay()) {
    if (IsReady(ctu, sliceFirstCtu)) return true;
  }
  return false;
}

std::optional<CtuPosition> Wavefront::ClaimCtu() {
  for (; !IsStopped(); GiveWay()) {
    // Within one slice the rows finish in order.
    const int firstOpenRow = finishedRows_.load(std::memory_order_relaxed);
    if (firstOpenRow == RowCount()) break;
    for (int row = firstOpenRow; row < RowCount(); ++row) {
      const CtuPosition ctu{row, rows_[row].lastCodedColumn.load(std::memory_order_relaxed) + 1};
      // TryClaim comes last because it alone changes state. If it fails, the scan tries the next
      // row.
      if (ctu.column < columns_ && IsReady(ctu, 0) && TryClaim(ctu)) return ctu;
      if (ctu.column == 0) break;  // no row below one that has not begun can be ready
    }
  }
  return std::nullopt;
}

void Wavefront::Finish(CtuPosition ctu) {
  RowProgress& row = rows_[ctu.row];
  // Counted before the column is published, so the row below, which needs that column, cannot be
  // counted first.
  if (ctu.column == columns_ - 1) finishedRows_.fetch_add(1, std::memory_order_relaxed);
  row.lastCodedColumn.store(ctu.column, std::memory_order_release);
  // Given up last. Otherwise another worker could claim the row, read the old column and code this
  // CTU again.
  row.busy.store(false, std::memory_order_release);
}

bool Wavefront::IsReady(CtuPosition ctu, int sliceFirstCtu) const {
  const int neededColumn = std::min(ctu.column + 1, columns_ - 1);
  // True for the whole of row 0, whose upper address is negative, so `rows_` is never indexed with
  // -1.
  if ((ctu.row - 1) * columns_ + neededColumn < sliceFirstCtu) return true;
  return rows_[ctu.row - 1].lastCodedColumn.load(std::memory_order_acquire) >= neededColumn;
}

bool Wavefront::TryClaim(CtuPosition ctu) {
  RowProgress& row = rows_[ctu.row];
  if (row.busy.load(std::memory_order_relaxed) || row.busy.exchange(true, std::memory_order_acquire)) return false;
  // Another worker may have coded this very CTU since the scan looked.
  if (row.lastCodedColumn.load(std::memory_order_relaxed) + 1 == ctu.column) return true;
  row.busy.store(false, std::memory_order_release);
  return false;
}

}  // namespace H265Enc
