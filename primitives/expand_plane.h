// Surrounds a plane, in its own buffer, with a border of replicated edge samples.
#pragma once

#include <cstdint>

#include "primitives/types.h"

// A field replicates only its own rows, into the border rows of its own parity.
enum opxPlaneLayout : int32_t {
  OPX_LAYOUT_FRAME,
  OPX_LAYOUT_TOP_FIELD,
  OPX_LAYOUT_BOTTOM_FIELD,
};

// `src` is the top-left sample of a picture whose buffer has room for `border` samples on all four sides. `height` is
// the frame's in every layout, even and at least 2. A border of 0 succeeds whatever the layout.
opxStatus opxiExpandPlane_8u_C1IR(uint8_t* src, int32_t width, int32_t height, int32_t step, int32_t border,
                                  opxPlaneLayout layout);
