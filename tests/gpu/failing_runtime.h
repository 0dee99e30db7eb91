// How a test steers the build of the GPU runtime in which one chosen call fails.
#pragma once

#include <cstddef>

struct RuntimeFailure {
  const char* operation = "";  // as in "CreateQueue"
  int failingCall = 0;         // of that operation, from 1; 0 for none

  int calls = 0;  // of that operation so far
  int devices = 0;
  size_t objectsLeft = 0;  // in the last device when it ended
};

// The library's export "Failure".
using FailureFunction = RuntimeFailure*();
