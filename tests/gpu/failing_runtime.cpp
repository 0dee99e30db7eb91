#include "tests/gpu/failing_runtime.h"

#include <cstring>
#include <memory>

#include "gpu/runtime/device.h"
#include "shared/os/export.h"

using namespace H265Enc;

namespace {

RuntimeFailure failure;

bool Admits(const char* operation) {
  // Only the chosen operation is counted, and the count is at least 1 when compared, so a
  // failingCall of 0 fails none.
  return std::strcmp(operation, failure.operation) != 0 || ++failure.calls != failure.failingCall;
}

}  // namespace

ZVX_EXPORT RuntimeFailure* Failure() { return &failure; }

ZVX_EXPORT KrStatus CreateKrDeviceEx(KrRuntimeDevice** device, uint32_t*, void*, uint32_t) {
  if (!Admits("CreateKrDeviceEx")) return kKrFailed;
  *device = new StandIn::Device(Admits);
  ++failure.devices;
  return kKrOk;
}

ZVX_EXPORT KrStatus DestroyKrDevice(KrRuntimeDevice** device) {
  const std::unique_ptr<StandIn::Device> ending(static_cast<StandIn::Device*>(*device));
  failure.objectsLeft = ending->ObjectCount();
  --failure.devices;
  return kKrOk;
}
