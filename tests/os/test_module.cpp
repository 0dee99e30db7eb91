// A library for the loader's tests to load.
#include "shared/os/library.h"

#ifdef _WIN32
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

extern "C" EXPORTED const void* OwnModule() { return Kelp::ThisModule(); }
