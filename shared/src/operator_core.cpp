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
  auto cores = std::make_shared<List>(*cores_);
  cores->push_back(core);
  cores_ = cores;
  const uint32_t prefix = nextPrefix_++;
  lock.Unlock();
  core->SetMemIdPrefix(prefix);
}

void OperatorCORE::RemoveCore(VideoCORE* core) {
  Kelp::AutomaticKelpMutex lock(mutex_);
  auto cores = std::make_shared<List>(*cores_);
  const auto found = std::ranges::find(*cores, core);
  if (found != cores->end()) cores->erase(found);
  cores_ = cores;
}

OperatorCORE::Snapshot OperatorCORE::Cores() {
  Kelp::AutomaticKelpMutex lock(mutex_);
  return cores_;
}

bool OperatorCORE::FindOpaqueAllocationOnAny(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response) {
  return std::ranges::any_of(
      *Cores(), [&](VideoCORE* core) { return core->FindOpaqueAllocation(surfaces, count, response, kThisCoreOnly); });
}

bool OperatorCORE::IsOpaqueRequestValidOnAll(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count) {
  return std::ranges::all_of(
      *Cores(), [&](VideoCORE* core) { return core->IsOpaqueRequestValid(request, surfaces, count, kThisCoreOnly); });
}

zvxSurface* OperatorCORE::FindSurfaceOnAny(zvxSurface* (VideoCORE::*lookUp)(zvxSurface*, bool), zvxSurface* surface) {
  for (const Snapshot cores = Cores(); VideoCORE * core : *cores) {
    if (zvxSurface* found = (core->*lookUp)(surface, kThisCoreOnly)) return found;
  }
  return nullptr;
}
