// The interface of the GPU compute runtime, a library that is loaded at run time. The order of the virtual operations
// is the contract with it. Objects belong to the device that made them, and an operation that destroys one sets the
// caller's pointer to null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace H265Enc {

using KrStatus = int32_t;
inline constexpr KrStatus kKrOk = 0;
inline constexpr KrStatus kKrFailed = -1;
inline constexpr KrStatus kKrNotImplemented = -2;

inline constexpr uint32_t kKrFormatNv12 = 'N' | 'V' << 8 | '1' << 16 | '2' << 24;
inline constexpr uint32_t kKrFormatBytes = 41;  // of the surfaces in system memory

inline constexpr size_t kKrMemoryAlignment = 4096;  // of system memory that the GPU writes
inline constexpr uint64_t kKrWholeBuffer = ~uint64_t{0};
inline constexpr uint32_t kKrIndependentThreads = 0;  // a dependency pattern

// How a surface, a buffer or a frame with its references is named to a kernel.
enum class KrSurfaceIndex : uint64_t { kNone };

// The runtime's objects are never deleted by their users.
class KrObject {
 protected:
  ~KrObject() = default;
};

class KrEvent : public KrObject {
 public:
  // Fails when the time runs out.
  virtual KrStatus WaitDone(uint32_t milliseconds) = 0;
};

// Null and the address of all ones both stand for no event.
inline bool IsKrEvent(const KrEvent* event) { return event && reinterpret_cast<uintptr_t>(event) != UINTPTR_MAX; }

class KrSurface : public KrObject {
 public:
  virtual KrStatus QueryIndex(KrSurfaceIndex& index) = 0;
};

class KrGpuSurface2D : public KrSurface {};
class KrSysMemSurface2D : public KrSurface {};
class KrSysMemBuffer : public KrSurface {};

class KrGpuBuffer : public KrSurface {
 public:
  virtual KrStatus WriteSurface(const uint8_t* data, KrEvent* event, uint64_t size) = 0;
};

class KrProgram : public KrObject {};

class KrKernel : public KrObject {
 public:
  virtual KrStatus SetThreadTotal(uint32_t count) = 0;
  virtual KrStatus BindArgument(uint32_t index, size_t size, const void* value) = 0;
};

class KrThreadSpace : public KrObject {
 public:
  virtual KrStatus SetDependencyPattern(uint32_t pattern) = 0;
};

class KrTask : public KrObject {
 public:
  virtual KrStatus AppendKernel(KrKernel* kernel) = 0;
};

// Finishes its work in order. A task is queued with its kernels' arguments as they are then.
class KrQueue : public KrObject {
 public:
  virtual KrStatus QueueTask(KrTask* task, KrEvent*& event, KrThreadSpace* threadSpace) = 0;
  virtual KrStatus ReleaseEvent(KrEvent*& event) = 0;
  virtual KrStatus QueueUpload(KrGpuSurface2D* surface, const uint8_t* memory, uint32_t pitch, KrEvent*& event) = 0;
};

// A device's operations in table order, in two runs: `OPERATION(name, parameters, arguments)` for one that the encoder
// calls, and `RESERVED(slot)` for one that it never does.
// clang-format off
#define ZVX_KR_FIRST_OPERATIONS(OPERATION, RESERVED)                                                                   \
  RESERVED(0)                                                                                                          \
  OPERATION(CreateGpuBuffer, (uint32_t size, KrGpuBuffer*& buffer), (size, buffer))

#define ZVX_KR_FURTHER_OPERATIONS(OPERATION, RESERVED)                                                                 \
  RESERVED(2)                                                                                                          \
  OPERATION(CreateGpuSurface2D, (uint32_t width, uint32_t height, uint32_t format, KrGpuSurface2D*& surface),          \
            (width, height, format, surface))                                                                          \
  RESERVED(4) RESERVED(5)                                                                                              \
  OPERATION(DestroyGpuSurface2D, (KrGpuSurface2D*& surface), (surface))                                                \
  OPERATION(DestroyGpuBuffer, (KrGpuBuffer*& buffer), (buffer))                                                        \
  OPERATION(CreateQueue, (KrQueue*& queue), (queue))                                                                   \
  OPERATION(CreateProgramFromBlob, (const void* blob, uint32_t size, KrProgram*& program, const char* options),        \
            (blob, size, program, options))                                                                            \
  RESERVED(10)                                                                                                         \
  OPERATION(CreateKernelByName, (KrProgram* program, const char* name, KrKernel*& kernel, const char* options),        \
            (program, name, kernel, options))                                                                          \
  RESERVED(12)                                                                                                         \
  OPERATION(DestroyKernel, (KrKernel*& kernel), (kernel))                                                              \
  RESERVED(14)                                                                                                         \
  OPERATION(DestroyProgram, (KrProgram*& program), (program))                                                          \
  OPERATION(DestroyThreadSpace, (KrThreadSpace*& threadSpace), (threadSpace))                                          \
  OPERATION(CreateTask, (KrTask*& task), (task))                                                                       \
  OPERATION(DestroyTask, (KrTask*& task), (task))                                                                      \
  RESERVED(19) RESERVED(20) RESERVED(21) RESERVED(22) RESERVED(23)                                                     \
  OPERATION(CreateThreadSpace, (uint32_t columns, uint32_t rows, KrThreadSpace*& threadSpace),                         \
            (columns, rows, threadSpace))                                                                              \
  OPERATION(CreateSysMemBuffer, (uint32_t size, void* memory, KrSysMemBuffer*& buffer), (size, memory, buffer))        \
  OPERATION(DestroySysMemBuffer, (KrSysMemBuffer*& buffer), (buffer))                                                  \
  OPERATION(QuerySysMemSurface2DLayout,                                                                                \
            (uint32_t rowBytes, uint32_t height, uint32_t format, uint32_t& pitch, uint32_t& size),                    \
            (rowBytes, height, format, pitch, size))                                                                   \
  OPERATION(CreateSysMemSurface2D,                                                                                     \
            (uint32_t rowBytes, uint32_t height, uint32_t format, void* memory, KrSysMemSurface2D*& surface),          \
            (rowBytes, height, format, memory, surface))                                                               \
  OPERATION(DestroySysMemSurface2D, (KrSysMemSurface2D*& surface), (surface))                                          \
  OPERATION(CreateGpuMeSurfaceIndex,                                                                                   \
            (KrGpuSurface2D* frame, KrGpuSurface2D* const* forward, KrGpuSurface2D* const* backward,                   \
             uint32_t forwardCount, uint32_t backwardCount, KrSurfaceIndex& index),                                    \
            (frame, forward, backward, forwardCount, backwardCount, index))                                            \
  OPERATION(DestroyGpuMeSurfaceIndex, (KrSurfaceIndex& index), (index))                                                \
  RESERVED(32) RESERVED(33) RESERVED(34) RESERVED(35) RESERVED(36) RESERVED(37) RESERVED(38) RESERVED(39) RESERVED(40) \
  RESERVED(41) RESERVED(42) RESERVED(43) RESERVED(44) RESERVED(45) RESERVED(46) RESERVED(47) RESERVED(48) RESERVED(49)
// clang-format on

#define ZVX_KR_OPERATIONS(OPERATION, RESERVED) \
  ZVX_KR_FIRST_OPERATIONS(OPERATION, RESERVED) ZVX_KR_FURTHER_OPERATIONS(OPERATION, RESERVED)

#define ZVX_KR_DECLARE(name, parameters, arguments) virtual KrStatus name parameters = 0;
#define ZVX_KR_DECLARE_RESERVED(slot) virtual KrStatus Reserved##slot(void* arguments) = 0;

// The device as the runtime makes it. Its table has a third operation that the encoder's `KrDevice` lacks.
class KrRuntimeDevice : public KrObject {
 public:
  ZVX_KR_FIRST_OPERATIONS(ZVX_KR_DECLARE, ZVX_KR_DECLARE_RESERVED)
  ZVX_KR_DECLARE_RESERVED(RuntimeOnly)
  ZVX_KR_FURTHER_OPERATIONS(ZVX_KR_DECLARE, ZVX_KR_DECLARE_RESERVED)
};

// The library's two exports.
using CreateKrDeviceExFunction = KrStatus(KrRuntimeDevice** device, uint32_t* version, void* handle, uint32_t option);
using DestroyKrDeviceFunction = KrStatus(KrRuntimeDevice** device);

}  // namespace H265Enc
