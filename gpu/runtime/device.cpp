/*
 * Implements the device's operations on top of one `ObjectTable`, which creates, finds and
 * destroys the objects. An operation does its work in a callable passed to `Answer`, whose result
 * is the status returned, and checks its arguments there with `Require` before it creates
 * anything. A program must exist before its kernels are created, and surfaces before a search
 * index that names them.
 */
#include "gpu/runtime/device.h"

#include <string>
#include <string_view>

#include "gpu/program.h"
#include "gpu/runtime/queue.h"
#include "gpu/runtime/surfaces.h"
#include "h265/kernels/kernel_table.h"
#include "primitives/cpu.h"

namespace H265Enc::StandIn {
namespace {

// Keeps its own copy of the blob, so the caller's memory is not needed once the program exists.
class Program final : public KrProgram, public Object {
 public:
  explicit Program(std::string_view blob) : blob_(blob) { Require(blob.starts_with(kGpuProgramTag)); }

  // The zero bytes on both sides make only whole names match; without them `RawMeMB_P` would also
  // be found inside `RawMeMB_P_Intra`. The blob's size must therefore count the zero after the
  // last name.
  bool Lists(const char* kernel) const { return blob_.find('\0' + std::string(kernel) + '\0') != std::string::npos; }

 private:
  const std::string blob_;
};

// Sides run from 1 to 32768, so the conversions to `int` lose nothing and the product of two
// sides, at most 2^30, fits an `int` too.
GpuExtent CheckedExtent(uint32_t width, uint32_t height) {
  constexpr uint32_t kLongestSide = 1 << 15;
  Require(width > 0 && width <= kLongestSide && height > 0 && height <= kLongestSide);
  return {static_cast<int>(width), static_cast<int>(height)};
}

std::byte* CheckedMemory(void* memory) {
  Require(memory && reinterpret_cast<uintptr_t>(memory) % kKrMemoryAlignment == 0);
  return static_cast<std::byte*>(memory);
}

// Refuses an empty surface and one whose size does not fit the 32-bit number that the layout query
// reports.
uint32_t CheckedSurfaceSize(uint32_t rowBytes, uint32_t height, uint32_t format) {
  const uint64_t size = SysMemSurface2D::PitchOf(rowBytes) * height;
  Require(format == kKrFormatBytes && size > 0 && size <= UINT32_MAX);
  return static_cast<uint32_t>(size);
}

}  // namespace

Device::Device(ObjectTable::CallFilter* admits) : objects_(admits) {
  opxInit();
  // Must precede any launch, since the kernels' code calls through this table.
  InitKernelTable();
}

KrStatus Device::CreateGpuBuffer(uint32_t size, KrGpuBuffer*& buffer) {
  return objects_.Answer([&] { buffer = objects_.Create<GpuBuffer>(objects_, size); });
}

KrStatus Device::CreateGpuSurface2D(uint32_t width, uint32_t height, uint32_t format, KrGpuSurface2D*& surface) {
  return objects_.Answer([&] {
    // The low four bits of the OR are 0 only if they are 0 in both sides, so one test covers both:
    // 1920x1088 passes and 1920x1080 does not. A side of 0 would pass here, and `CheckedExtent`
    // refuses it.
    Require(format == kKrFormatNv12 && (width | height) % kMacroblockSize == 0);
    surface = objects_.Create<GpuSurface2D>(objects_, CheckedExtent(width, height));
  });
}

KrStatus Device::CreateQueue(KrQueue*& queue) {
  return objects_.Answer([&] { queue = objects_.Create<Queue>(objects_); });
}

KrStatus Device::CreateProgramFromBlob(const void* blob, uint32_t size, KrProgram*& program, const char*) {
  return objects_.Answer([&] {
    // Checked before the view is formed from the pointer. The build options are ignored.
    Require(blob);
    program = objects_.Create<Program>(std::string_view(static_cast<const char*>(blob), size));
  });
}

KrStatus Device::CreateKernelByName(KrProgram* program, const char* name, KrKernel*& kernel, const char*) {
  return objects_.Answer([&] {
    // The name must be both listed in the program and known to `FindKernelCode`. The null test has
    // to come first, as the other two read the name.
    Require(name && objects_.Find<Program>(program).Lists(name) && FindKernelCode(name));
    kernel = objects_.Create<Kernel>(objects_, FindKernelCode(name));
  });
}

KrStatus Device::CreateTask(KrTask*& task) {
  return objects_.Answer([&] { task = objects_.Create<Task>(objects_); });
}

KrStatus Device::CreateThreadSpace(uint32_t columns, uint32_t rows, KrThreadSpace*& threadSpace) {
  return objects_.Answer([&] { threadSpace = objects_.Create<ThreadSpace>(objects_, CheckedExtent(columns, rows)); });
}

KrStatus Device::CreateSysMemBuffer(uint32_t size, void* memory, KrSysMemBuffer*& buffer) {
  // The buffer is given a span of the caller's memory, which has to start on a 4096-byte boundary.
  return objects_.Answer(
      [&] { buffer = objects_.Create<SysMemBuffer>(objects_, std::span(CheckedMemory(memory), size)); });
}

KrStatus Device::QuerySysMemSurface2DLayout(uint32_t rowBytes, uint32_t height, uint32_t format, uint32_t& pitch,
                                            uint32_t& size) {
  return objects_.Answer([&] {
    size = CheckedSurfaceSize(rowBytes, height, format);
    // Exact, because the size is the pitch times the height. A height of 0 makes the size 0, which
    // the line before refuses.
    pitch = size / height;
  });
}

KrStatus Device::CreateSysMemSurface2D(uint32_t rowBytes, uint32_t height, uint32_t format, void* memory,
                                       KrSysMemSurface2D*& surface) {
  return objects_.Answer([&] {
    // Called for its checks alone; the size is not needed here.
    CheckedSurfaceSize(rowBytes, height, format);
    surface = objects_.Create<SysMemSurface2D>(objects_, CheckedMemory(memory), rowBytes, height);
  });
}

KrStatus Device::CreateGpuMeSurfaceIndex(KrGpuSurface2D* frame, KrGpuSurface2D* const* forward, KrGpuSurface2D* const*,
                                         uint32_t forwardCount, uint32_t, KrSurfaceIndex& index) {
  return objects_.Answer([&] {
    Require(forwardCount == 0 || forward);
    // The index holds handles, which are looked up again at launch. Just the first forward
    // reference is used, and backward ones are ignored. With no forward reference the second
    // handle is that of null, which suits a kernel that merely steps over its index.
    index = HandleOf(objects_.Create<SearchIndex>(HandleOf(frame), HandleOf(forwardCount ? forward[0] : nullptr)));
  });
}

// `Type` names the class in the table, and with the prefix `Kr` the interface that the caller
// holds.
#define ZVX_KR_DEFINE_DESTROY(Type)                                  \
  KrStatus Device::Destroy##Type(Kr##Type*& object) {                \
    return objects_.Answer([&] { objects_.Destroy<Type>(object); }); \
  }

ZVX_KR_DEFINE_DESTROY(GpuBuffer)
ZVX_KR_DEFINE_DESTROY(GpuSurface2D)
ZVX_KR_DEFINE_DESTROY(Kernel)
ZVX_KR_DEFINE_DESTROY(Program)
ZVX_KR_DEFINE_DESTROY(SysMemBuffer)
ZVX_KR_DEFINE_DESTROY(SysMemSurface2D)
ZVX_KR_DEFINE_DESTROY(Task)
ZVX_KR_DEFINE_DESTROY(ThreadSpace)

KrStatus Device::DestroyGpuMeSurfaceIndex(KrSurfaceIndex& index) {
  // Written out because the caller holds this object as an index, not as a pointer.
  return objects_.Answer([&] { objects_.Destroy<SearchIndex>(index); });
}

}  // namespace H265Enc::StandIn
