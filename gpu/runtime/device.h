// The stand-in for a GPU. It makes and owns the runtime's objects; those that are left end with it. One thread uses a
// device at a time, and devices share nothing.
#pragma once

#include "gpu/runtime/object_table.h"

namespace H265Enc::StandIn {

class Device final : public KrRuntimeDevice {
 public:
  explicit Device(ObjectTable::CallFilter* admits = nullptr);

#define ZVX_KR_IMPLEMENT(name, parameters, arguments) KrStatus name parameters override;
#define ZVX_KR_REFUSE(slot) \
  KrStatus Reserved##slot(void*) override { return kKrFailed; }
  ZVX_KR_OPERATIONS(ZVX_KR_IMPLEMENT, ZVX_KR_REFUSE)
  ZVX_KR_REFUSE(RuntimeOnly)
#undef ZVX_KR_IMPLEMENT
#undef ZVX_KR_REFUSE

  size_t ObjectCount() const { return objects_.Count(); }

 private:
  ObjectTable objects_;
};

}  // namespace H265Enc::StandIn
