// The SSE4.1 forms of the primitives.
#define OPX_LEVEL sse4
#define OPX_LEVEL_CLASS OPX_CLASS_SSE4

#include "primitives/forms/all.h"
#include "primitives/forms/element_fills.h"
