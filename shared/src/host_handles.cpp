#include "shared/src/host_handles.h"

namespace {

bool IsDevice(uint32_t type) { return type == kHandleDevice || type == kHandleDeviceAlias; }

}  // namespace

zvxStatusCode HostHandles::Get(uint32_t type, zvxHandle* handle) const {
  if (!handle) return ZVX_E_NULL_POINTER;
  if (type == kHandleSecondDevice || type == kHandleThirdDevice) return ZVX_E_NOT_FOUND;
  if (!IsDevice(type)) return ZVX_E_INCONSISTENT;
  if (!device_) return ZVX_E_NOT_FOUND;
  *handle = device_.get();
  return ZVX_OK;
}

zvxStatusCode HostHandles::Set(uint32_t type, zvxHandle handle) {
  if (!handle) return ZVX_E_NULL_POINTER;
  if (IsDevice(type)) {
    if (device_) return ZVX_E_INCONSISTENT;
    device_ = AddReference(static_cast<zvxHostDevice*>(handle));
    return ZVX_OK;
  }
  if (type == kHandleOptions) options_ |= *static_cast<const uint32_t*>(handle);
  return type >= kHandleFirstHint && type <= kHandleLastHint ? ZVX_OK : ZVX_E_INCONSISTENT;
}
