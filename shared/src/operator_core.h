// The reference-counted list of the cores of sessions that work together. It does not own them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/os/mutex.h"
#include "shared/src/video_core.h"

// Not final: the list that an attached session holds is the host's, and calls to it must go through its table.
class OperatorCORE {
 public:
  // Starts with one reference.
  explicit OperatorCORE(VideoCORE* first) { AddCore(first); }

  // The order of these four is a contract with the host.
  virtual void AddRef();
  virtual void Release();
  virtual uint32_t GetRefCount() const;
  virtual void Destroy(uint32_t flags);

  // Gives the core a memory-id prefix of its own, 0 for the first.
  void AddCore(VideoCORE* core);
  void RemoveCore(VideoCORE* core);

  // The searches ask each core about itself alone, so that they do not recurse.
  bool FindOpaqueAllocationOnAny(zvxSurface** surfaces, uint32_t count, zvxFrameResponse* response);
  bool IsOpaqueRequestValidOnAll(zvxFrameRequest* request, zvxSurface** surfaces, uint32_t count);

  // Runs `operation` on each core until it answers ZVX_OK; ZVX_E_INCONSISTENT when it never does.
  template <typename Operation, typename... Arguments>
  zvxStatusCode CallOnEachCore(Operation VideoCORE::*operation, Arguments... arguments) {
    for (const Snapshot cores = Cores(); VideoCORE * core : *cores) {
      if ((core->*operation)(arguments..., kThisCoreOnly) == ZVX_OK) return ZVX_OK;
    }
    return ZVX_E_INCONSISTENT;
  }

  // The first surface that `lookUp` finds on any core, or null.
  zvxSurface* FindSurfaceOnAny(zvxSurface* (VideoCORE::*lookUp)(zvxSurface*, bool), zvxSurface* surface);

 protected:
  // Comes after the slots that the host knows.
  virtual ~OperatorCORE() = default;

 private:
  template <typename Object>
  friend void DestroyObject(Object*, uint32_t);

  // A change replaces the list. So a walk calls no core under the lock, and needs no memory: releasing a surface or
  // freeing frames must not fail for want of it.
  using List = std::vector<VideoCORE*>;
  using Snapshot = std::shared_ptr<const List>;
  Snapshot Cores();

  Snapshot cores_ = std::make_shared<List>();
  std::atomic<uint32_t> refCount_ = 1;
  Kelp::Mutex mutex_;
  uint32_t nextPrefix_ = 0;
};
