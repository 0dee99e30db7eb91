// While the object lives, the calling thread and those that it starts are confined to one processor, and the library
// sees a machine that has no more.
#pragma once

#include "tests/support/fault.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

class OneProcessor {
 public:
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

#ifdef _WIN32
  OneProcessor() {
    DWORD_PTR system = 0;
    Require(GetProcessAffinityMask(GetCurrentProcess(), &before_, &system), "no affinity");
    Require(SetProcessAffinityMask(GetCurrentProcess(), before_ & -before_), "no affinity");
  }
  ~OneProcessor() { SetProcessAffinityMask(GetCurrentProcess(), before_); }

 private:
  DWORD_PTR before_ = 0;
#else
  OneProcessor() {
    cpu_set_t one{};
    CPU_SET(sched_getcpu(), &one);
    Require(sched_getaffinity(0, sizeof before_, &before_) == 0, "no affinity");
    Require(sched_setaffinity(0, sizeof one, &one) == 0, "no affinity");
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_{};
#endif
};
