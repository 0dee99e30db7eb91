/*
 * Turns the runtime's creation calls into functions that either return a usable object or throw
 * `KrRuntimeError`. `Own` does this for the objects that the device must destroy, and stores the
 * device in their deleter. Shared tables first get zeroed system memory, over which the runtime
 * then creates a surface or buffer. The queue is returned as a plain reference, because it ends
 * with its device.
 */
#include "h265/src/analysis/kr_objects.h"

#include <cstring>
#include <new>

namespace H265Enc {
namespace {

constexpr uint32_t kDeviceCreationOption = 49;
constexpr uint32_t kElementBytes = 4;

// Takes over what `create` stores in the pointer that it is given.
template <typename T, typename Create>
KrOwned<T> Own(KrDevice& device, Create create) {
  T* object = nullptr;
  CheckKr(create(object));
  // A call may report success and still leave the pointer null, so both are checked.
  if (!object) throw KrRuntimeError();
  return {object, KrDestroyer{&device}};
}

std::byte* AllocateZeroedPages(uint32_t size) {
  // The `nothrow` form lets a lack of memory surface as `KrRuntimeError` too. The alignment must
  // match the one that `SharedMemory::Release` passes to `operator delete`.
  void* const block = operator new (size, std::align_val_t{kKrMemoryAlignment}, std::nothrow);
  if (!block) throw KrRuntimeError();
  return static_cast<std::byte*>(std::memset(block, 0, size));
}

}  // namespace

GpuMeSurfaceIndex::GpuMeSurfaceIndex(KrDevice& device, KrGpuSurface2D* frame, KrGpuSurface2D* reference)
    : device_(device) {
  // For a search within the frame, the reference list is null and its count 0.
  CheckKr(
      device.CreateGpuMeSurfaceIndex(frame, reference ? &reference : nullptr, nullptr, reference ? 1 : 0, 0, index_));
}

OwnedKrDevice MakeKrDevice() {
  KrDevice* device = nullptr;
  uint32_t version = 0;
  CheckKr(LoadKrDevice(device, &version, nullptr, kDeviceCreationOption));
  return OwnedKrDevice(device);
}

bool KrRuntimeLoads() try {
  // The device is a temporary and is unloaded again at the end of this statement.
  MakeKrDevice();
  return true;
} catch (const KrRuntimeError&) {
  return false;
}

KrQueue& MakeQueue(KrDevice& device) {
  KrQueue* queue = nullptr;
  CheckKr(device.CreateQueue(queue));
  if (!queue) throw KrRuntimeError();
  return *queue;
}

KrOwned<KrProgram> MakeProgram(KrDevice& device, const void* blob, size_t size) {
  return Own<KrProgram>(device, [&](auto& made) {
    return device.CreateProgramFromBlob(blob, static_cast<uint32_t>(size), made, "precompiled");
  });
}

KrOwned<KrKernel> MakeKernel(KrDevice& device, KrProgram& program, const char* name) {
  return Own<KrKernel>(device, [&](auto& made) { return CreateKrKernel(device, &program, name, made); });
}

KrOwned<KrTask> MakeTask(KrDevice& device) {
  return Own<KrTask>(device, [&](auto& made) { return device.CreateTask(made); });
}

KrOwned<KrThreadSpace> MakeThreadSpace(KrDevice& device, GpuExtent threads) {
  return Own<KrThreadSpace>(device,
                            [&](auto& made) { return device.CreateThreadSpace(threads.width, threads.height, made); });
}

KrOwned<KrGpuSurface2D> MakeGpuSurface2D(KrDevice& device, GpuExtent size) {
  return Own<KrGpuSurface2D>(
      device, [&](auto& made) { return device.CreateGpuSurface2D(size.width, size.height, kKrFormatNv12, made); });
}

KrOwned<KrGpuBuffer> MakeGpuBuffer(KrDevice& device, size_t size) {
  return Own<KrGpuBuffer>(device,
                          [&](auto& made) { return device.CreateGpuBuffer(static_cast<uint32_t>(size), made); });
}

SharedSurface MakeSysMemSurface2D(KrDevice& device, GpuExtent elements) {
  const uint32_t rowBytes = kElementBytes * elements.width;
  SharedSurface shared;
  uint32_t size = 0;
  // The runtime chooses the pitch, which may exceed the row: 120 elements need 480 bytes, but
  // readers must step by `shared.pitch`.
  CheckKr(device.QuerySysMemSurface2DLayout(rowBytes, elements.height, kKrFormatBytes, shared.pitch, size));
  // The memory must exist before the surface that is laid over it. If creating the surface throws,
  // `shared` frees the memory.
  shared.memory.reset(AllocateZeroedPages(size));
  shared.surface = Own<KrSysMemSurface2D>(device, [&](auto& made) {
    return device.CreateSysMemSurface2D(rowBytes, elements.height, kKrFormatBytes, shared.memory.get(), made);
  });
  return shared;
}

SharedBuffer CreateHistogramBuffer(KrDevice& device, GpuExtent blocks) {
  SharedBuffer shared;
  // A buffer has no layout of its own, so the rows follow each other without padding.
  shared.pitch = blocks.width * uint32_t{sizeof(GradientHistogram)};
  const uint32_t size = shared.pitch * blocks.height;
  shared.memory.reset(AllocateZeroedPages(size));
  shared.surface = Own<KrSysMemBuffer>(
      device, [&](auto& made) { return device.CreateSysMemBuffer(size, shared.memory.get(), made); });
  return shared;
}

}  // namespace H265Enc
