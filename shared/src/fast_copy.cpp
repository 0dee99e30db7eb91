#include "shared/src/fast_copy.h"

#include <cstddef>

#include "primitives/copy.h"
#include "shared/os/event.h"
#include "shared/os/thread.h"
#include "shared/os/trace.h"

struct FastCopyWorker {
  explicit FastCopyWorker(const std::atomic<bool>& quitFlag) : quit(quitFlag) {}

  const std::atomic<bool>& quit;
  CopyRegion band{};
  Kelp::Event ready;
  Kelp::Event done;
  Kelp::Thread thread;  // last, so that it is joined before the events go
};

namespace {

constexpr uint32_t kTraceLevelCopy = 4;

CopyRegion Band(CopyRegion region, int32_t firstRow, int32_t rows) {
  region.destination += ptrdiff_t{firstRow} * region.destinationPitch;
  region.source += ptrdiff_t{firstRow} * region.sourcePitch;
  region.size.height = rows;
  return region;
}

void CopyBand(const CopyRegion& band) {
  opxiCopyManaged(band.source, band.sourcePitch, band.destination, band.destinationPitch, band.size,
                  OPX_COPY_STREAM_LOADS);
}

}  // namespace

FastCopy::FastCopy() = default;

FastCopy::~FastCopy() { Release(); }

zvxStatusCode FastCopy::Initialize(uint32_t workerCount) {
  Release();
  mode_ = kReady;
  for (uint32_t i = 1; i < workerCount; ++i) StartWorker();
  return ZVX_OK;
}

// A worker that cannot start is left out; the others take its rows.
void FastCopy::StartWorker() {
  FastCopyWorker& worker = *workers_.emplace_back(std::make_unique<FastCopyWorker>(quit_));
  const bool started = worker.ready.Init(/*manualReset=*/false, /*initiallySet=*/false) == Kelp::StatusOk &&
                       worker.done.Init(/*manualReset=*/false, /*initiallySet=*/false) == Kelp::StatusOk &&
                       kelp_thread_create(worker.thread.Record(), CopyByThread, &worker);
  if (!started) workers_.pop_back();
}

zvxStatusCode FastCopy::Release() {
  quit_ = true;
  for (auto& worker : workers_) worker->ready.Set();
  workers_.clear();
  quit_ = false;
  mode_ = kReleased;
  return ZVX_OK;
}

zvxStatusCode FastCopy::Copy(const CopyRegion& region) {
  ZVX_TRACE_SCOPE(kTraceLevelCopy, "opxiCopyManaged");
  if (!region.destination || !region.source) return ZVX_E_NULL_POINTER;

  const int32_t share = region.size.height / static_cast<int32_t>(workers_.size() + 1);
  int32_t row = 0;
  for (auto& worker : workers_) {
    worker->band = Band(region, row, share);
    worker->ready.Set();
    row += share;
  }
  CopyBand(Band(region, row, region.size.height - row));
  return Synchronize();
}

zvxStatusCode FastCopy::Synchronize() {
  for (auto& worker : workers_) worker->done.Wait();
  return ZVX_OK;
}

uint32_t FastCopy::CopyByThread(void* argument) {
  ZVX_TRACE_SCOPE(kTraceLevelCopy, "ThreadName=FastCopy");
  auto& worker = *static_cast<FastCopyWorker*>(argument);
  for (worker.ready.Wait(); !worker.quit; worker.ready.Wait()) {
    ZVX_TRACE_SCOPE(kTraceLevelCopy, "opxiCopyManaged");
    CopyBand(worker.band);
    worker.done.Set();
  }
  return 0;
}
