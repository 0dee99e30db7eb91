// Putting uploads and kernels into the GPU's queue. A runtime call that fails throws KrRuntimeError.
#pragma once

#include <cstdint>
#include <span>

#include "h265/src/analysis/kr_objects.h"

namespace H265Enc {

// A run of work in the queue. The queue works in order, so the event of the last piece stands for all of it.
class QueuedWork {
 public:
  QueuedWork(KrDevice& device, KrQueue& queue) : device_(device), queue_(queue) {}
  QueuedWork(const QueuedWork&) = delete;
  QueuedWork& operator=(const QueuedWork&) = delete;
  ~QueuedWork() { Hold(nullptr); }

  // `memory` must stay until the work is done.
  void EnqueueCopyToGpu(KrGpuSurface2D& surface, const uint8_t* memory, int pitch);
  void EnqueueKernel(KrKernel& kernel, GpuExtent threads);

  // The runtime's status, which is a failure too when the work is not done within two seconds.
  [[nodiscard]] KrStatus Wait();

 private:
  void Hold(KrEvent* event);

  KrDevice& device_;
  KrQueue& queue_;
  KrEvent* event_ = nullptr;
};

// Binds a kernel's arguments in order.
class KernelArguments {
 public:
  explicit KernelArguments(KrKernel& kernel) : kernel_(kernel) {}

  void Add(uint32_t number) { Bind(&number, sizeof number); }
  void Add(KrSurfaceIndex index) { Bind(&index, sizeof index); }
  void Add(KrSurface& surface);
  void Add(std::span<const SharedSurface> tables);

 private:
  void Bind(const void* value, size_t size) { CheckKr(kernel_.BindArgument(count_++, size, value)); }

  KrKernel& kernel_;
  uint32_t count_ = 0;
};

template <typename... Values>
void SetKernelArgs(KrKernel& kernel, Values&&... values) {
  KernelArguments arguments(kernel);
  (arguments.Add(values), ...);
}

}  // namespace H265Enc
