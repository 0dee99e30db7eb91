// The two exports of the stand-in for the GPU compute runtime, which runs the GPU program's kernels on the processor.
#include <new>
#include <type_traits>
#include <utility>

#include "gpu/runtime/device.h"
#include "shared/os/export.h"

using namespace H265Enc;

ZVX_EXPORT KrStatus CreateKrDeviceEx(KrRuntimeDevice** device, uint32_t* version, void*, uint32_t) {
  constexpr uint32_t kVersion = 1;
  if (!device || !version) return kKrFailed;
  *version = kVersion;
  *device = new (std::nothrow) StandIn::Device;
  return *device ? kKrOk : kKrFailed;
}

ZVX_EXPORT KrStatus DestroyKrDevice(KrRuntimeDevice** device) {
  if (!device) return kKrFailed;
  delete static_cast<StandIn::Device*>(std::exchange(*device, nullptr));
  return kKrOk;
}

static_assert(std::is_same_v<decltype(CreateKrDeviceEx), CreateKrDeviceExFunction>);
static_assert(std::is_same_v<decltype(DestroyKrDevice), DestroyKrDeviceFunction>);
