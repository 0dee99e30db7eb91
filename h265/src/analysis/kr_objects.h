// The runtime's objects, owned by type. The functions that make them throw KrRuntimeError, and the device outlives
// them.
#pragma once

#include <cstddef>
#include <memory>

#include "gpu/kr_device.h"
#include "gpu/result_formats.h"
#include "h265/src/analysis/kr_runtime_error.h"

namespace H265Enc {

struct KrDeviceUnloader {
  void operator()(KrDevice* device) const { UnloadKrDevice(device); }
};

using OwnedKrDevice = std::unique_ptr<KrDevice, KrDeviceUnloader>;

struct KrDestroyer {
  void operator()(KrGpuBuffer* buffer) const { device->DestroyGpuBuffer(buffer); }
  void operator()(KrGpuSurface2D* surface) const { device->DestroyGpuSurface2D(surface); }
  void operator()(KrKernel* kernel) const { device->DestroyKernel(kernel); }
  void operator()(KrProgram* program) const { device->DestroyProgram(program); }
  void operator()(KrSysMemBuffer* buffer) const { device->DestroySysMemBuffer(buffer); }
  void operator()(KrSysMemSurface2D* surface) const { device->DestroySysMemSurface2D(surface); }
  void operator()(KrTask* task) const { device->DestroyTask(task); }
  void operator()(KrThreadSpace* threadSpace) const { device->DestroyThreadSpace(threadSpace); }

  KrDevice* device = nullptr;
};

template <typename T>
using KrOwned = std::unique_ptr<T, KrDestroyer>;

// Zeroed system memory that the GPU writes through `surface`.
template <typename Surface>
struct SharedMemory {
  struct Release {
    void operator()(std::byte* block) const { operator delete (block, std::align_val_t{kKrMemoryAlignment}); }
  };

  std::unique_ptr<std::byte, Release> memory;
  uint32_t pitch = 0;
  KrOwned<Surface> surface;  // last, so that it ends before its memory
};

using SharedSurface = SharedMemory<KrSysMemSurface2D>;
using SharedBuffer = SharedMemory<KrSysMemBuffer>;

// Binds a frame to its reference for the search kernels.
class GpuMeSurfaceIndex {
 public:
  // `reference` is null for a search within the frame.
  GpuMeSurfaceIndex(KrDevice& device, KrGpuSurface2D* frame, KrGpuSurface2D* reference);
  GpuMeSurfaceIndex(const GpuMeSurfaceIndex&) = delete;
  GpuMeSurfaceIndex& operator=(const GpuMeSurfaceIndex&) = delete;
  ~GpuMeSurfaceIndex() { device_.DestroyGpuMeSurfaceIndex(index_); }

  KrSurfaceIndex Get() const { return index_; }

 private:
  KrDevice& device_;
  KrSurfaceIndex index_ = KrSurfaceIndex::kNone;
};

OwnedKrDevice MakeKrDevice();
// Whether MakeKrDevice would succeed now: a runtime loads and makes a device. Throws nothing.
bool KrRuntimeLoads();
// The queue ends with its device.
KrQueue& MakeQueue(KrDevice& device);
KrOwned<KrProgram> MakeProgram(KrDevice& device, const void* blob, size_t size);
KrOwned<KrKernel> MakeKernel(KrDevice& device, KrProgram& program, const char* name);
KrOwned<KrTask> MakeTask(KrDevice& device);
KrOwned<KrThreadSpace> MakeThreadSpace(KrDevice& device, GpuExtent threads);
KrOwned<KrGpuSurface2D> MakeGpuSurface2D(KrDevice& device, GpuExtent size);  // NV12
KrOwned<KrGpuBuffer> MakeGpuBuffer(KrDevice& device, size_t size);
// The width counts elements of four bytes.
SharedSurface MakeSysMemSurface2D(KrDevice& device, GpuExtent elements);
SharedBuffer CreateHistogramBuffer(KrDevice& device, GpuExtent blocks);

}  // namespace H265Enc
