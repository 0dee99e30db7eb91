/*
 * Runs the atomic operations, mutexes, events, semaphore and threads with real contention, both
 * through the C-style records and through the classes around them. Shared counters are incremented
 * slowly and without atomics, so a failure to exclude shows as a lost count. Where one thread has
 * to wait for another, short sleeps make it likely that the wait has begun. Threads are joined
 * when their `std::jthread` goes out of scope, and results that need them finished are read after
 * that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "shared/os/clock.h"
#include "shared/os/event.h"
#include "shared/os/interlocked.h"
#include "shared/os/mutex.h"
#include "shared/os/semaphore.h"
#include "shared/os/thread.h"

namespace {

using namespace Kelp;
using namespace std::chrono_literals;

constexpr int kThreads = 4;

// Returns after all bodies have ended, because the vector joins its threads when it is destroyed.
// Each thread gets a copy of the body, so shared state must be captured by reference.
template <typename Body>
void RunOnSeveralThreads(Body body) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(body);
}

TEST(Interlocked, AnswersNewValuesAndTheSwapsOldOne) {
  int32_t word = 0;
  EXPECT_EQ(kelp_interlocked_inc32(&word), 1);
  // The new value comes before the expected one. The word is 1 and not 5, so this call changes
  // nothing; the next one matches, answers the old 1 and stores 7.
  EXPECT_EQ(kelp_interlocked_cas32(&word, 7, 5), 1);
  EXPECT_EQ(kelp_interlocked_cas32(&word, 7, 1), 1);
  EXPECT_EQ(kelp_interlocked_dec32(&word), 6);
}

TEST(Mutex, BothKindsExcludeAndAreRecursive) {
  constexpr int kRounds = 500;
  Mutex object;
  kelp_mutex record;
  ASSERT_EQ(kelp_mutex_init(&record), StatusOk);
  ASSERT_EQ(kelp_mutex_init(&record), StatusOk);
  int underObject = 0;
  int underRecord = 0;
  // Leaves time between the read and the write, and now and then gives up the processor, so that a
  // second thread inside would overwrite a count.
  const auto slowIncrement = [](int& counter) {
    const int old = counter;
    Pause();
    if (old % 64 == 0) YieldThread();
    counter = old + 1;
  };
  RunOnSeveralThreads([&] {
    for (int round = 0; round < kRounds; ++round) {
      AutomaticKelpMutex outer(object);
      outer.Lock();
      // The temporary is gone when its statement ends, so the increment depends on what `outer`
      // still holds.
      ZvxAutoMutex(object).Unlock();
      slowIncrement(underObject);
      outer.Unlock();

      kelp_mutex_lock(&record);
      kelp_mutex_lock(&record);
      // One of two locks is given back before the increment, so the mutex must count its locks and
      // still be held.
      kelp_mutex_unlock(&record);
      slowIncrement(underRecord);
      kelp_mutex_unlock(&record);
    }
  });
  kelp_mutex_destroy(&record);
  EXPECT_EQ(underObject, kThreads * kRounds);
  EXPECT_EQ(underRecord, kThreads * kRounds);
}

TEST(Records, TellNullFromEmpty) {
  kelp_event event;
  ASSERT_EQ(kelp_event_create(kelp_event_init(&event), false, true), StatusOk);
  EXPECT_EQ(kelp_event_wait(&event), StatusOk);
  kelp_event_destroy(&event);
  for (const auto operation : {kelp_event_signal, kelp_event_wait}) {
    EXPECT_EQ(operation(nullptr), StatusNullObject);
    // The event has been destroyed and the mutex below was never initialised; both answer "not
    // ready", unlike a null pointer.
    EXPECT_EQ(operation(&event), StatusNotReady);
  }
  kelp_mutex mutex;
  for (const auto operation : {kelp_mutex_lock, kelp_mutex_unlock}) {
    EXPECT_EQ(operation(nullptr), StatusNullObject);
    EXPECT_EQ(operation(&mutex), StatusNotReady);
  }
  EXPECT_EQ(Event().Wait(0), StatusNotReady);
  EXPECT_EQ(Semaphore().Wait(), StatusNotReady);
  EXPECT_EQ(kelp_thread_create(Thread().Record(), nullptr, nullptr), 0);
}

TEST(Event, AutoResetPassesOneWaiterAndManualResetAll) {
  Event event;
  ASSERT_EQ(event.Init(/*manualReset=*/false, /*initiallySet=*/true), StatusOk);
  // Setting an event that is already set adds nothing: one wait passes and the next times out.
  EXPECT_EQ(event.Set(), StatusOk);
  EXPECT_EQ(event.Wait(0), StatusOk);
  const uint32_t before = Milliseconds();
  EXPECT_EQ(event.Wait(40), StatusTimeout);
  // The bound is half the wait, which leaves room for a coarse clock. The unsigned difference is
  // right even if the counter wraps.
  EXPECT_GE(Milliseconds() - before, 20u);

  ASSERT_EQ(event.Init(/*manualReset=*/true, /*initiallySet=*/false), StatusOk);
  const std::jthread setter([&] {
    std::this_thread::sleep_for(10ms);
    event.Set();
  });
  RunOnSeveralThreads([&] { EXPECT_EQ(event.Wait(), StatusOk); });
  // The waiters have passed, so the setter's `Set` is over and cannot undo this reset.
  event.Reset();
  EXPECT_EQ(event.Wait(0), StatusTimeout);
}

TEST(Event, DestructionReleasesAWaiter) {
  auto event = std::make_unique<Event>();
  ASSERT_EQ(event->Init(false, false), StatusOk);
  std::atomic<bool> started = false;
  // The raw pointer is copied, because the main thread changes `event` itself while this thread
  // waits.
  const std::jthread waiter([&started, target = event.get()] {
    started = true;
    EXPECT_EQ(target->Wait(), StatusOk);
  });
  while (!started) YieldThread();
  // Nothing shows when the other thread is inside the wait; this is ample for the few instructions that it has left.
  std::this_thread::sleep_for(500ms);
  event.reset();
}

TEST(Semaphore, HasExactlyItsTokens) {
  Semaphore semaphore;
  ASSERT_EQ(semaphore.Init(), StatusOk);
  // A new semaphore has all its tokens, so there is none to give back.
  EXPECT_EQ(semaphore.Release(), StatusFailed);
  for (uint32_t i = 0; i < Semaphore::kTokens; ++i) ASSERT_EQ(semaphore.Wait(), StatusOk);
  std::atomic<bool> released = false;
  const std::jthread releaser([&] {
    std::this_thread::sleep_for(20ms);
    // Set before the release, so a wait that passed without the new token would most likely still
    // find it false.
    released = true;
    semaphore.Release();
  });
  EXPECT_EQ(semaphore.Wait(), StatusOk);
  EXPECT_TRUE(released);
}

// Counts without protection, and slowly, so that two of it at once lose a count.
uint32_t CountSlowly(void* counter) {
  const int old = *static_cast<int*>(counter);
  std::this_thread::sleep_for(5ms);
  *static_cast<int*>(counter) = old + 1;
  return 0;
}

TEST(Thread, EveryJoinerWaitsAndTheLastClosesTheHandle) {
  int runs = 0;
  Thread thread;
  ASSERT_EQ(kelp_thread_create(thread.Record(), CountSlowly, &runs), 1);
  // Four threads wait for the same record. Each must find the run finished, and the handle is gone
  // once the last has left.
  RunOnSeveralThreads([&] {
    kelp_thread_wait(thread.Record());
    EXPECT_EQ(runs, 1);
  });
  EXPECT_EQ(thread.Record()->handle, nullptr);
}

TEST(Thread, OneRecordRunsOneThreadAtATime) {
  int runs = 0;
  {
    Thread thread;
    // Each creation must wait for the run before it, or two slow counts would overlap. The last
    // run may still be going when the creators have ended, so the count is read after the record
    // has been destroyed.
    RunOnSeveralThreads([&] { EXPECT_EQ(kelp_thread_create(thread.Record(), CountSlowly, &runs), 1); });
  }
  EXPECT_EQ(runs, kThreads);
}

TEST(Thread, ProcessorCountIsPlausible) {
  EXPECT_GE(kelp_get_cpu_count(), 1u);
  EXPECT_LE(kelp_get_cpu_count(), std::thread::hardware_concurrency());
}

}  // namespace
