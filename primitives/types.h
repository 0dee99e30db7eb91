// The statuses and the region size that all primitives share.
#pragma once

#include <cstdint>

// Pointers are tested first, then sizes, then modes; a rejected call writes nothing.
enum opxStatus : int32_t {
  OPX_E_NULL_POINTER = -8,
  OPX_E_BAD_SIZE = -6,
  OPX_E_BAD_MODE = -5,
  OPX_OK = 0,
  OPX_E_BAD_SAD_MODE = 1,
  OPX_W_OTHER_VENDOR = 20,  // initialisation is complete all the same
  OPX_E_CPU_UNSUPPORTED = 36,
  OPX_E_NO_CACHE_SIZE = 37,
};

// A region's width in samples and height in rows. The steps that go with it are signed distances in bytes between row
// starts, whatever the sample type.
struct opxSize {
  int32_t width;
  int32_t height;
};
