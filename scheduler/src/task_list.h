// A first-in, first-out list that is linked through the task objects, so that no change to it can fail.
#pragma once

#include <utility>

#include "scheduler/src/scheduler_task.h"

class TaskList {
 public:
  bool IsEmpty() const { return head_ == nullptr; }

  void Append(ZVX_SCHEDULER_TASK& task) {
    task.next = nullptr;
    (head_ ? tail_->next : head_) = &task;
    tail_ = &task;
  }

  // Null when the list is empty.
  ZVX_SCHEDULER_TASK* TakeFirst() { return head_ ? std::exchange(head_, head_->next) : nullptr; }

  template <typename Predicate>
  ZVX_SCHEDULER_TASK* FindFirst(Predicate matches) const {
    ZVX_SCHEDULER_TASK* task = head_;
    while (task && !matches(*task)) task = task->next;
    return task;
  }

  template <typename Action>
  void ForEach(Action act) const {
    for (ZVX_SCHEDULER_TASK* task = head_; task; task = task->next) act(*task);
  }

 private:
  ZVX_SCHEDULER_TASK* head_ = nullptr;
  ZVX_SCHEDULER_TASK* tail_ = nullptr;
};
