#include <cstddef>

#include "tests/fuzz/targets.h"

// An exception that leaves the target ends the program, which libFuzzer reports as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  ZVX_FUZZ_TARGET({bytes, size});
  return 0;
}

// The first call loads what the target needs, and libFuzzer has to know all modules before it starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return LLVMFuzzerTestOneInput(nullptr, 0); }
