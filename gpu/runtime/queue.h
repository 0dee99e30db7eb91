// The queue, and what is put into it. It does its work at once on the calling thread, so every event is a finished one.
#pragma once

#include <vector>

#include "gpu/runtime/kernels.h"

namespace H265Enc::StandIn {

class Kernel final : public Callable<KrKernel> {
 public:
  Kernel(ObjectTable& objects, KernelCode* code) : Callable(objects), code_(code) {}

  KrStatus SetThreadTotal(uint32_t count) override;
  KrStatus BindArgument(uint32_t index, size_t size, const void* value) override;

  void Run(GpuExtent threads) const;

 private:
  KernelCode* const code_;
  Arguments arguments_;
  uint32_t threadTotal_ = 0;
};

class ThreadSpace final : public Callable<KrThreadSpace> {
 public:
  ThreadSpace(ObjectTable& objects, GpuExtent grid) : Callable(objects), threads(grid) {}

  KrStatus SetDependencyPattern(uint32_t pattern) override;

  const GpuExtent threads;
};

class Task final : public Callable<KrTask> {
 public:
  using Callable::Callable;

  KrStatus AppendKernel(KrKernel* kernel) override;

  void Run(GpuExtent threads) const;

 private:
  std::vector<const KrKernel*> kernels_;
};

class Queue final : public Callable<KrQueue> {
 public:
  using Callable::Callable;

  KrStatus QueueTask(KrTask* task, KrEvent*& event, KrThreadSpace* threadSpace) override;
  KrStatus ReleaseEvent(KrEvent*& event) override;
  KrStatus QueueUpload(KrGpuSurface2D* surface, const uint8_t* memory, uint32_t pitch, KrEvent*& event) override;
};

}  // namespace H265Enc::StandIn
