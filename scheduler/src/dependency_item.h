// A node of the dependency graph: it waits on a few inputs, and any number of other items wait on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "zvx/status.h"

class zvxDependencyItemInterface;

// One input of an item. It is pending while it hangs in its producer's list of dependants.
struct DependencyLink {
  bool IsPending() const { return back != nullptr; }

  void InsertAtHead(DependencyLink*& head) {
    next = head;
    back = &head;
    if (next) next->back = &next;
    head = this;
  }

  void Unlink() {
    if (!IsPending()) return;
    *back = next;
    if (next) next->back = back;
    next = nullptr;
    back = nullptr;
  }

  zvxDependencyItemInterface* item = nullptr;
  DependencyLink* next = nullptr;
  DependencyLink** back = nullptr;
  bool ordersOnly = false;  // the item waits for the producer, but does not share its failure
};

class zvxDependencyItemInterface {
 public:
  virtual ~zvxDependencyItemInterface() = default;

  // Makes that input of `item` wait on this item.
  virtual void AddDependent(zvxDependencyItemInterface& item, size_t input) = 0;
  // Resolves every input that waits on this item.
  virtual void NotifyDependents(zvxStatusCode status) = 0;
  // Hangs one of this item's inputs into a producer's list; an index out of range does nothing.
  virtual void SetDependency(DependencyLink*& list, size_t input) = 0;
  virtual void OnDependencyResolved(zvxStatusCode status) = 0;
  // Whether no input is pending.
  virtual bool IsDependencyResolved() const = 0;
  // 1 once the item has been reset.
  virtual uint8_t GetItemState() const = 0;
  virtual void ResetDependencyItem() = 0;
};

// Keeps the links; what a resolved input means is left to the derived class.
template <size_t kInputs>
class zvxDependencyItem : public zvxDependencyItemInterface {
 public:
  zvxDependencyItem() = default;
  zvxDependencyItem(const zvxDependencyItem&) = delete;
  zvxDependencyItem& operator=(const zvxDependencyItem&) = delete;

  void AddDependent(zvxDependencyItemInterface& item, size_t input) final { item.SetDependency(dependants_, input); }

  void NotifyDependents(zvxStatusCode status) final {
    while (DependencyLink* link = dependants_) {
      link->Unlink();
      link->item->OnDependencyResolved(link->ordersOnly ? ZVX_OK : status);
    }
  }

  void SetDependency(DependencyLink*& list, size_t input) final {
    if (input >= kInputs) return;
    inputs_[input].item = this;
    inputs_[input].InsertAtHead(list);
  }

  bool IsDependencyResolved() const final { return std::ranges::none_of(inputs_, &DependencyLink::IsPending); }

  uint8_t GetItemState() const final { return itemState_; }

  void ResetDependencyItem() final {
    itemState_ = 1;
    dependants_ = nullptr;
    inputs_ = {};
  }

 protected:
  DependencyLink& Input(size_t index) { return inputs_[index]; }

 private:
  uint8_t itemState_ = 0;
  DependencyLink* dependants_ = nullptr;
  std::array<DependencyLink, kInputs> inputs_;
};
