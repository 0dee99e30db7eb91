#include "shared/src/operator_core.h"

#include <algorithm>

#include "scheduler/src/ownership.h"

void OperatorCORE::AddRef() { ++refCount_; }

void OperatorCORE::Release() {
  if (--refCount_ == 0) Destroy(kDestroyAndFree);
}

uint32_t OperatorCORE::GetRefCount() const { return refCount_; }

void OperatorCORE::Destroy(uint32_t flags) { DestroyObject(this, flags); }

void OperatorCORE::AddCore(VideoCORE* core) {
  Kelp::AutomaticKelpMutex lock(mutex_);
  cores_.push_back(core);
  const uint32_t prefix = nextPrefix_++;
  lock.Unlock();
  core->SetMemIdPrefix(prefix);
}

void OperatorCORE::RemoveCore(VideoCORE* core) {
  Kelp::AutomaticKelpMutex lock(mutex_);
  const auto found = std::ranges::find(cores_, core);
  if (found != cores_.end()) cores_.erase(found);
}

std::vector<VideoCORE*> OperatorCORE::Cores() {
  Kelp::AutomaticKelpMutex lock(mutex_);
  return cores_;
}

bool OperatorCORE::FindOpaqueAllocationOnAny(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response) {
  return std::ranges::any_of(
      Cores(), [&](VideoCORE* core) { return core->FindOpaqueAllocation(surfaces, count, response, kThisCoreOnly); });
}

bool OperatorCORE::IsOpaqueRequestValidOnAll(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count) {
  return std::ranges::all_of(
      Cores(), [&](VideoCORE* core) { return core->IsOpaqueRequestValid(request, surfaces, count, kThisCoreOnly); });
}

zvxSurface* OperatorCORE::FindSurfaceOnAny(zvxSurface* (VideoCORE::*lookUp)(zvxSurface*, bool), zvxSurface* surface) {
  for (VideoCORE* core : Cores()) {
    if (zvxSurface* found = (core->*lookUp)(surface, kThisCoreOnly)) return found;
  }
  return nullptr;
}
