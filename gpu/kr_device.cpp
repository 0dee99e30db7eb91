/*
 * Wraps the runtime's device in a heap object that holds the runtime library and passes operations
 * on. `LoadKrDevice` hands the object over only once the runtime has made its device, so the
 * forwarding calls can use `runtime_` without a test. `UnloadKrDevice` ends the runtime's device
 * before it frees the object, because the code that does so lives in the library.
 */
#include "gpu/kr_device.h"

#include <memory>
#include <utility>

#include "scheduler/src/ownership.h"
#include "shared/os/library.h"

namespace H265Enc {
namespace {

// Never from the working directory, where anybody may have put a file of that name.
Kelp::Library LoadRuntime() {
  const std::filesystem::path folder = Kelp::ModuleFolderOf(Kelp::ThisModule());
  // With an empty folder the joined path would be a bare relative name, so that attempt is
  // skipped.
  Kelp::Library library = folder.empty() ? Kelp::Library() : Kelp::Library::Load(folder / kKrRuntimeLibrary);
  return library ? std::move(library) : Kelp::Library::LoadFromSystemFolder(kKrRuntimeLibrary);
}

class KrDeviceImpl final : public KrDevice {
 public:
  bool CreateRuntimeDevice(uint32_t* version, void* handle, uint32_t option) {
    const auto create = module_.Symbol<CreateKrDeviceExFunction*>("CreateKrDeviceEx");
    // Success takes all three: the export exists, it answers `kKrOk`, and it has set a device.
    return create && create(&runtime_, version, handle, option) == kKrOk && runtime_;
  }

  KrStatus DestroyRuntimeDevice() {
    const auto destroy = module_.Symbol<DestroyKrDeviceFunction*>("DestroyKrDevice");
    return destroy ? destroy(&runtime_) : kKrOk;
  }

#define ZVX_KR_FORWARD(name, parameters, arguments) \
  KrStatus name parameters override { return runtime_->name arguments; }
#define ZVX_KR_FORWARD_RESERVED(slot) ZVX_KR_FORWARD(Reserved##slot, (void* arguments), (arguments))
  ZVX_KR_OPERATIONS(ZVX_KR_FORWARD, ZVX_KR_FORWARD_RESERVED)

  KrStatus Reserved50(void*) override { return kKrNotImplemented; }
  KrStatus Reserved51(void*) override { return kKrNotImplemented; }

  void Destroy(uint32_t flags) override { DestroyObject(this, flags); }

 private:
  Kelp::Library module_ = LoadRuntime();
  KrRuntimeDevice* runtime_ = nullptr;
};

}  // namespace

KrStatus LoadKrDevice(KrDevice*& device, uint32_t* version, void* handle, uint32_t option) try {
  // Until `release`, any failure or exception destroys the shim and its library with it.
  auto shim = std::make_unique<KrDeviceImpl>();
  if (!shim->CreateRuntimeDevice(version, handle, option)) return kKrFailed;
  device = shim.release();
  return kKrOk;
} catch (const std::exception&) {
  return kKrFailed;
}

KrStatus UnloadKrDevice(KrDevice*& device) {
  if (!device) return kKrOk;
  // The cast holds only for devices made by `LoadKrDevice`.
  const KrStatus status = static_cast<KrDeviceImpl*>(device)->DestroyRuntimeDevice();
  // Clears the caller's pointer, so a second call finds null and answers `kKrOk`.
  std::exchange(device, nullptr)->Destroy(kDestroyAndFree);
  return status;
}

}  // namespace H265Enc
