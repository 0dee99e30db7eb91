/*
 * Carries out the queue's operations as direct calls. QueueTask finds the task and the thread
 * space, the task runs its kernels in the order they were appended, and each kernel passes its
 * bound arguments to its code. An exception on the way ends in ObjectTable::Answer, which turns it
 * into a failed status.
 */
#include "gpu/runtime/queue.h"

#include <cstring>
#include <utility>

#include "gpu/runtime/surfaces.h"

namespace H265Enc::StandIn {
namespace {

class FinishedEvent final : public Callable<KrEvent> {
 public:
  using Callable::Callable;

  // The argument is ignored, since the work was done before the event was created.
  KrStatus WaitDone(uint32_t) override {
    return objects_.Answer([] {});
  }
};

}  // namespace

KrStatus Kernel::SetThreadTotal(uint32_t count) {
  return objects_.Answer([&] { threadTotal_ = count; });
}

KrStatus Kernel::BindArgument(uint32_t index, size_t size, const void* value) {
  return objects_.Answer([&] {
    Require(index < arguments_.size() && size <= sizeof(Argument::value) && value);
    // This also zeroes the value, so an argument shorter than 8 bytes leaves no old bytes behind
    // it.
    arguments_[index] = {.size = size};
    std::memcpy(&arguments_[index].value, value, size);
  });
}

void Kernel::Run(GpuExtent threads) const {
  // The total starts at 0, so a kernel whose total was not set fails for any grid that has
  // threads.
  Require(std::cmp_equal(threadTotal_, threads.width * threads.height));
  code_({objects_, arguments_, threads});
}

KrStatus ThreadSpace::SetDependencyPattern(uint32_t pattern) {
  return objects_.Answer([&] { Require(pattern == kKrIndependentThreads); });
}

KrStatus Task::AppendKernel(KrKernel* kernel) {
  return objects_.Answer([&] { kernels_.push_back(&objects_.Find<Kernel>(kernel)); });
}

void Task::Run(GpuExtent threads) const {
  // Each kernel is looked up again here, so one destroyed since it was appended fails the call.
  for (const KrKernel* kernel : kernels_) objects_.Find<Kernel>(kernel).Run(threads);
}

KrStatus Queue::QueueTask(KrTask* task, KrEvent*& event, KrThreadSpace* threadSpace) {
  return objects_.Answer([&] {
    objects_.Find<Task>(task).Run(objects_.Find<ThreadSpace>(threadSpace).threads);
    // Reached only if every kernel succeeded; otherwise `event` keeps its old value.
    event = objects_.Create<FinishedEvent>(objects_);
  });
}

KrStatus Queue::ReleaseEvent(KrEvent*& event) {
  return objects_.Answer([&] { objects_.Destroy<FinishedEvent>(event); });
}

KrStatus Queue::QueueUpload(KrGpuSurface2D* surface, const uint8_t* memory, uint32_t pitch, KrEvent*& event) {
  return objects_.Answer([&] {
    LumaPlane& luma = objects_.Find<GpuSurface2D>(surface).luma;
    // The pitch must fit an int, because CopyFrom takes one, and must cover a full row.
    Require(memory && std::in_range<int>(pitch) && std::cmp_greater_equal(pitch, luma.Size().width));
    luma.CopyFrom(memory, static_cast<int>(pitch));
    event = objects_.Create<FinishedEvent>(objects_);
  });
}

}  // namespace H265Enc::StandIn
