// The shim between the encoder and the runtime's device: it keeps the runtime library loaded and forwards every call.
// It answers with statuses and never throws. One thread uses it at a time.
#pragma once

#include "gpu/kr_runtime.h"

namespace H265Enc {

#ifdef _WIN32
inline constexpr char kKrRuntimeLibrary[] = "gpkrrt32.dll";
#else
inline constexpr char kKrRuntimeLibrary[] = "libgpkrrt32.so";
#endif

class KrDevice : public KrObject {
 public:
  ZVX_KR_OPERATIONS(ZVX_KR_DECLARE, ZVX_KR_DECLARE_RESERVED)
  // The runtime has nothing behind these two, which answer `kKrNotImplemented`.
  ZVX_KR_DECLARE_RESERVED(50)
  ZVX_KR_DECLARE_RESERVED(51)
  // In the place of a deleting destructor: bit 0 of `flags` frees the shim. It does not end the runtime's device.
  virtual void Destroy(uint32_t flags) = 0;
};

// Loads the runtime from this module's folder or else from the system's, and has it make a device. Answers `kKrFailed`
// for any failure, and then leaves `device` as it was and the library unloaded.
KrStatus LoadKrDevice(KrDevice*& device, uint32_t* version, void* handle, uint32_t option);

// Ends a device of `LoadKrDevice`, or nothing when it is null, and answers the runtime's status.
KrStatus UnloadKrDevice(KrDevice*& device);

inline KrStatus CreateKrKernel(KrDevice& device, KrProgram* program, const char* name, KrKernel*& kernel) {
  return device.CreateKernelByName(program, name, kernel, nullptr);
}

}  // namespace H265Enc
