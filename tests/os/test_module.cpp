// A library for the loader's tests to load.
#include "shared/os/export.h"
#include "shared/os/library.h"

ZVX_EXPORT const void* OwnModule() { return Kelp::ThisModule(); }
