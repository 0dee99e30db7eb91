// A scheduler with scripted routines, and a log of what it called.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "scheduler/src/scheduler.h"
#include "scheduler/src/scheduler_core.h"
#include "scheduler/src/scheduler_task.h"
#include "shared/os/event.h"

// Long enough for the slowest machine, and short of hanging the test run.
inline constexpr uint32_t kPatienceMilliseconds = 30'000;
// For a call that has nothing to wait for: long enough for the slowest machine to make it, and so short that a test of
// it fails promptly when the call waits after all.
inline constexpr uint32_t kPromptMilliseconds = 3'000;

// Gives the scheduler the time to do something that it should not.
inline void Linger() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// What a scheduler does not tell its users.
struct zvxSchedulerProbe {
  // The waits for the handle's task that are going on: the scheduler counts each before it lets go of its mutex.
  static uint32_t WaitersOf(ZVXIScheduler& scheduler, zvxSyncHandle handle) {
    zvxSchedulerCore& core = static_cast<zvxSchedulerCore&>(scheduler);
    const ZvxAutoMutex lock(core.mutex_);
    const ZVX_SCHEDULER_TASK* const task = core.TaskObjectOf(handle);
    return task && task->Handle() == handle ? task->waiters : 0;
  }
};

// Shut until it is opened, then open for good.
class Gate {
 public:
  Gate() { event_.Init(/*manualReset=*/true, /*initiallySet=*/false); }
  void Open() { event_.Set(); }
  void Pass() { EXPECT_TRUE(Passes(kPatienceMilliseconds)); }
  // False when it stays shut that long.
  bool Passes(uint32_t milliseconds) { return event_.Wait(milliseconds) == Kelp::StatusOk; }

 private:
  Kelp::Event event_;
};

// The parameter of one task. Its routine logs "name" and its completion routine "name:status", unless it is nameless.
struct Script {
  std::string name = {};
  std::function<zvxStatusCode(uint32_t slot, uint32_t call)> routine = [](uint32_t, uint32_t) { return ZVX_OK; };
  std::function<zvxStatusCode()> completion = [] { return ZVX_OK; };
  std::function<void(const std::string&)> log = {};
};

class SchedulerTest : public testing::Test {
 protected:
  void TearDown() override { scheduler_->Release(); }

  void Start(uint32_t threads) {
    const zvxSchedulerInitParams params{0, threads, nullptr};
    ASSERT_EQ(scheduler_->Initialize(&params), ZVX_OK);
  }

  // Serial tasks share one job; any other task is a job of its own.
  ZVX_TASK_RECORD Record(Script script, uint32_t policy = 0) {
    const std::lock_guard lock(mutex_);
    Script& stored = scripts_.emplace_back(std::move(script));
    stored.log = [this, named = !stored.name.empty()](const std::string& text) {
      const std::lock_guard logLock(mutex_);
      if (named) log_ += (log_.empty() ? "" : " ") + text;
    };
    ZVX_TASK_RECORD record = {};
    record.owner = this;
    record.entry = {policy & ZVX_TASK_SERIAL ? nullptr : &stored, &stored, Routine, Completion, {}, 1, nullptr};
    record.threadingPolicy = policy;
    return record;
  }

  // A task that stays inside its routine until `release_` opens.
  Script Held(std::string name, zvxStatusCode result = ZVX_OK) {
    return {name, [this, result](uint32_t, uint32_t) {
              entered_.Open();
              release_.Pass();
              return result;
            }};
  }

  static Script Answering(zvxStatusCode status) {
    return {"", [status](uint32_t, uint32_t) { return status; }};
  }

  zvxSyncHandle Submit(const ZVX_TASK_RECORD& record) {
    zvxSyncHandle handle = 0;
    EXPECT_EQ(scheduler_->SubmitTask(&record, &handle), ZVX_OK);
    return handle;
  }

  zvxSyncHandle Submit(ZVX_TASK_RECORD record, const void* input, const void* output) {
    record.src[0] = input;
    record.dst[0] = output;
    return Submit(record);
  }

  zvxStatusCode Wait(zvxSyncHandle handle) { return scheduler_->WaitSyncPoint(handle, kPatienceMilliseconds); }

  // False when fewer than `count` waits for the handle's task have begun within the patience.
  bool WaitersArrive(zvxSyncHandle handle, uint32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
    while (zvxSchedulerProbe::WaitersOf(*scheduler_, handle) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::string Log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

  ZVXIScheduler* const scheduler_ = CreateSchedulerCore();
  Gate entered_;
  Gate release_;

 private:
  static zvxStatusCode Routine(void*, void* param, uint32_t slot, uint32_t call) {
    const auto& script = *static_cast<Script*>(param);
    script.log(script.name);
    return script.routine(slot, call);
  }

  static zvxStatusCode Completion(void*, void* param, zvxStatusCode status) {
    const auto& script = *static_cast<Script*>(param);
    script.log(script.name + ':' + std::to_string(status));
    return script.completion();
  }

  std::mutex mutex_;
  std::deque<Script> scripts_;
  std::string log_;
};

// One task object outside a scheduler, with a record that admits one thread.
class SchedulerTask : public testing::Test {
 protected:
  SchedulerTask() { record.entry.requiredThreads = 1; }

  ZVX_SCHEDULER_TASK::Ledger ledger;
  zvxSchedulerJob job;
  ZVX_SCHEDULER_TASK task{0, ledger};
  ZVX_TASK_RECORD record = {};
};
