// Copies the planes of one mapped surface into another, in the layout of the destination's FourCC.
#pragma once

#include "primitives/types.h"
#include "shared/src/fast_copy.h"
#include "zvx/frame.h"
#include "zvx/status.h"

// The formats that a copy takes. Each set includes those before it.
enum class CopyFormats { kYuv, kYuvAndRgb, kYuvAndDeepRgb };

// The smaller of the two widths by the smaller of the two heights.
opxSize CommonSize(const zvxSurface& a, const zvxSurface& b);

// Copies the common size, through `copier` unless that is null. Nothing is written when the format is not in the set
// (ZVX_E_UNSUPPORTED), a plane is missing (ZVX_E_NULL_POINTER) or a row is longer than its pitch (ZVX_E_INCONSISTENT).
zvxStatusCode CopyPlanes(const zvxSurface& destination, const zvxSurface& source, CopyFormats formats,
                         FastCopy* copier);
